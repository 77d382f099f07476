#pragma once
// Makes the screens' component types creatable from data by name: the
// loading and main scenes, the run screen's buttons, the run-end boxes and
// pages, and the frames of pages still to be built.
void RegisterScreenTypes();
