#pragma once

namespace fixtally {

// Registers the carried resources (templates, skin, icons): the library is static, so they
// must be pulled in by name.
void init_resources();

}  // namespace fixtally
