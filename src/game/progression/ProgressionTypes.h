#pragma once
// Makes the progression's component types creatable from data by name: the
// shop, the hero and board pages, and the mystery box's prizes.
void RegisterProgressionTypes();
