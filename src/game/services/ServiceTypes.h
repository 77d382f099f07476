#pragma once
// Makes the device services' component types creatable from data by name:
// the advertising controller and the house-ad view.
void RegisterServiceTypes();
