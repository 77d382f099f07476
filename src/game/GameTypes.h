#pragma once
// Makes every game component type creatable from data: each floor's own
// register function, lowest floor first.
void RegisterGameTypes();
