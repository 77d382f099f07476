#pragma once
// Makes the chase and run-end component types creatable from data by name:
// the chaser, the follow camera, and the save-me, buy-keys, first-bonus,
// resume-count and new-best screens. Also binds the hero's run-end link.
void RegisterChaseTypes();
