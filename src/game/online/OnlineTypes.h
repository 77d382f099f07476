#pragma once
// Makes the online components creatable from data by name: the run's rivals
// and the player's country.
void RegisterOnlineTypes();
