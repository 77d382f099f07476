#pragma once
// Where an ad of the advertising controller stands.
enum class AdsState { None = 0, Created = 1, Loading = 2, Loaded = 3, Error = 4 };
