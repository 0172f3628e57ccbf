#include "Artwork.h"

namespace ostrel::artwork
{
Data picture (Picture) { return {}; }
}
