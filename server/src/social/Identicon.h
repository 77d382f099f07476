#pragma once
// Every account's square picture: a symmetric 5 x 5 pattern in a colour, both
// drawn from the account id, so it never changes and needs no upload.
#include <string>

namespace zem::server::social {

// A PNG file of `side` x `side` pixels.
std::string IdenticonPng(const std::string& accountId, int side);

}  // namespace zem::server::social
