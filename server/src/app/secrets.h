// The publishable key and the token signing secret: taken from the environment, or generated on
// the first start into the data folder (mode 0600) and read from there afterwards. Never built in.
#pragma once

#include <filesystem>
#include <string>

#include "app/config.h"
#include "velora/result.h"

namespace velora {

struct Secrets {
  std::string publishable_key;
  std::string jwt_secret;
};

// "sb_publishable_" + 22 random characters + "_" + 8 check characters: 46 in all.
std::string new_publishable_key();

// Also writes the publishable key in use to DIR/publishable_key, where local tools read it.
Result<Secrets, std::string> load_secrets(const Config& config);

}  // namespace velora
