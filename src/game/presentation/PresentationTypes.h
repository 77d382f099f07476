#pragma once
// Makes the presentation's component types creatable from data by name: the
// loading label, the counting score effect and the debug overlay.
void RegisterPresentationTypes();
