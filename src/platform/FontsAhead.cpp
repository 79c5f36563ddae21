#include "platform/FontsAhead.h"

#include <fontconfig/fontconfig.h>

namespace platform {

std::future<void> ReadFontsAhead()
{
    // Qt's font database reads the configuration through FcInit too; fontconfig keeps one configuration for the
    // process, set atomically, so the second reader finds the first one's.
    return std::async(std::launch::async, [] { FcInit(); });
}

} // namespace platform
