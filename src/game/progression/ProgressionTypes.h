#pragma once
// Makes the shop's and the selection page's component types creatable from data.
void RegisterProgressionTypes();
