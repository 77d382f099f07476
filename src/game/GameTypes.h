#pragma once
// Makes every game component type creatable from data: one list of the
// subsystems' register functions.
void RegisterGameTypes();
// The main screen's own types (core); called by RegisterGameTypes.
void RegisterCoreTypes();
