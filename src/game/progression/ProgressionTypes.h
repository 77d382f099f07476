#pragma once
// Makes the progression's component types creatable from data by name.
void RegisterProgressionTypes();
