// No thumbnail: the module the build renders the thumbnail with, and a cross build given none.
#include "effect/GlintaryThumbnail.h"

namespace glintary {

EmbeddedThumbnail embeddedThumbnail() { return EmbeddedThumbnail{}; }

}  // namespace glintary
