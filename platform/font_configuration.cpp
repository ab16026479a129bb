#include "platform/font_configuration.h"

#include <fontconfig/fontconfig.h>

namespace platform {

// FcInit() loads the configuration once per process and is safe to call from any thread; Qt's
// own call then finds it loaded.
FontConfigurationAhead::FontConfigurationAhead() : worker_([] { FcInit(); }) {}

FontConfigurationAhead::~FontConfigurationAhead()
{
    worker_.join();
}

}  // namespace platform
