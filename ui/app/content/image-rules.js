// Pure rules of image embedding: which images are left as they came, and the size they are
// scaled to. Images are scaled and re-encoded because the whole notes value, images included, is
// written and synchronised on every save.

export const MAX_IMAGE_DIM = 1600;
export const IMAGE_QUALITY = 0.85;
/** An unscaled image whose data URL is shorter than this is embedded unchanged. */
export const SMALL_DATA_URL = 500000;

// SVG stays vector and a GIF may be animated: neither is ever re-encoded.
const KEPT_TYPES = /^data:image\/(?:svg\+xml|gif)[;,]/i;

export function keptAsIs(dataUrl) {
  return (
    typeof dataUrl !== "string" || !dataUrl.startsWith("data:image/") || KEPT_TYPES.test(dataUrl)
  );
}

/** The drawn size: the longer side at most 1600 pixels, each side rounded and at least 1. */
export function scaledSize(width, height) {
  const scale = Math.min(1, MAX_IMAGE_DIM / Math.max(width, height));
  return {
    scale,
    width: Math.max(1, Math.round(width * scale)),
    height: Math.max(1, Math.round(height * scale)),
  };
}

export function needsReencoding(scale, dataUrlLength) {
  return scale < 1 || dataUrlLength >= SMALL_DATA_URL;
}
