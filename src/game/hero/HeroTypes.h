#pragma once
// Makes the hero's component types creatable from data files by name.
void RegisterHeroTypes();
