// The thumbnail the build made: GLINTARY_THUMBNAIL_WORDS names its file (glintary-thumbnail-words),
// which defines kThumbnailWidth, kThumbnailHeight and kThumbnailPixels.
#include "effect/GlintaryThumbnail.h"

#include GLINTARY_THUMBNAIL_WORDS

namespace glintary {

EmbeddedThumbnail embeddedThumbnail() {
    static_assert(sizeof kThumbnailPixels / sizeof kThumbnailPixels[0] == kThumbnailWidth * kThumbnailHeight,
                  "the thumbnail's words fill its size");
    return EmbeddedThumbnail{kThumbnailWidth, kThumbnailHeight, kThumbnailPixels};
}

}  // namespace glintary
