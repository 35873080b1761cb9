#include "backend/AssetManager.h"

namespace orlavo
{

// The asset store (asset list request, downloads, file checks) joins here.

} // namespace orlavo
