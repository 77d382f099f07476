#pragma once
// Makes the hero's component types creatable from data files by name: the
// hero, its power-up panels and board, the chaser and the cameras.
void RegisterHeroTypes();
