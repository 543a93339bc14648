// Paths of the generated fixtures and test model, and file reading for the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vesmo/npy.h"
#include "vesmo/npz.h"

namespace velora::vesmo::test {

std::string fixture(const std::string& name);     // under the build's fixture folder
std::string model_file(const std::string& name);  // under the generated test model
std::vector<uint8_t> read_bytes(const std::string& path);

// A member of an NPZ archive parsed as an array; the test fails on any error.
NpyArray array_member(const ZipEntries& entries, const std::string& name);

}  // namespace velora::vesmo::test
