#pragma once
// Registers the component types of the device services (advertising,
// recording, reminders).
void RegisterServicesTypes();
