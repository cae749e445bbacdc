// A photo (any picture the builders do not take as it is) made into the
// closing picture in the browser, as kypsnow-card does it with
// GraphicsMagick: turned upright as the photo says, laid on black, scaled to
// fit a 4:3 display (the builder's own fit_for_display), centred on colour
// 0, its colours reduced to 1-239 with error diffusion (image-q, MIT), and
// kept as a 320 x 200 indexed PNG, which both builders then take as it is.
'use strict';

window.kypsnowMakerPhoto = (() => {
  const kWidth = 320;
  const kHeight = 200;
  const kPhotoColours = 239;

  // image-q, loaded when the first photo is chosen.
  let quantiser = null;

  async function loadQuantiser(unpack) {
    if (quantiser) return quantiser;
    const embedded = window.kypsnowMakerEmbedded;
    let text;
    if (embedded) {
      text = new TextDecoder().decode(await unpack(embedded.quantiser));
    } else {
      const response = await fetch('maker/image-q.js');
      if (!response.ok) throw new Error(`maker/image-q.js: ${response.status}`);
      text = await response.text();
    }
    const module = { exports: {} };
    new Function('module', 'exports', text)(module, module.exports);
    quantiser = module.exports;
    return quantiser;
  }

  // The fitted photo's RGBA pixels, on black.
  async function fittedPixels(file, builder) {
    const bitmap = await createImageBitmap(file, { imageOrientation: 'from-image' });
    const fit = builder.displayFit(bitmap.width, bitmap.height);
    const canvas = document.createElement('canvas');
    canvas.width = fit.width;
    canvas.height = fit.height;
    const context = canvas.getContext('2d', { willReadFrequently: true });
    context.fillStyle = '#000';
    context.fillRect(0, 0, fit.width, fit.height);
    context.imageSmoothingQuality = 'high';
    context.drawImage(bitmap, 0, 0, fit.width, fit.height);
    bitmap.close();
    return { fit, rgba: context.getImageData(0, 0, fit.width, fit.height).data };
  }

  // The closing picture of `file` as an indexed PNG's bytes.
  async function closingPicture(file, builder, unpack) {
    const iq = await loadQuantiser(unpack);
    const { fit, rgba } = await fittedPixels(file, builder);
    const points = iq.utils.PointContainer.fromUint8Array(rgba, fit.width, fit.height);
    const options = { colorDistanceFormula: 'euclidean-bt709' };
    const palette = iq.buildPaletteSync([points], { ...options, paletteQuantization: 'wuquant', colors: kPhotoColours });
    const reduced = iq.applyPaletteSync(points, palette, { ...options, imageQuantization: 'floyd-steinberg' });
    const colours = palette.getPointContainer().getPointArray();
    const indexOf = new Map(colours.map((point, i) => [point.uint32, i + 1]));
    const pixels = new Uint8Array(kWidth * kHeight); // colour 0 around: black
    const shown = reduced.getPointArray();
    for (let y = 0; y < fit.height; ++y) {
      for (let x = 0; x < fit.width; ++x) {
        pixels[(fit.y + y) * kWidth + fit.x + x] = indexOf.get(shown[y * fit.width + x].uint32) || 0;
      }
    }
    const levels = new Uint8Array(768);
    colours.forEach((point, i) => levels.set([point.r, point.g, point.b], 3 * (i + 1)));
    const png = builder.indexedPng(pixels, levels);
    if (png.problem) throw new Error(png.problem);
    return png.png;
  }

  return { closingPicture };
})();
