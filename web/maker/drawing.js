// The card maker's pictures of what the viewer will see: a line as the demo
// draws it (its font, its text colours, centred as the builder centres it)
// and the three letters as the turning logo, from the builder's own font,
// palette and model (kypsnow-maker.wasm).
'use strict';

window.kypsnowMakerDrawing = (() => {
  const kColumns = 320;
  const kHalfSpace = 1;
  const kFirstGlyphCharacter = 32;
  const kFrameMs = 40;
  const kTurnMs = 12000;

  // A DAC level of 0-63 as an 8-bit intensity, as the demo's screen shows it.
  const level8 = (level) => (level << 2) | (level >> 4);

  function colourOf(palette, index) {
    const at = 3 * (index & 255);
    return [level8(palette[at]), level8(palette[at + 1]), level8(palette[at + 2])];
  }

  // Draws `shown`, a line in the line table's form (21 bytes, byte 1 a half
  // space), into `canvas` (320 x the glyphs' height) as the demo's text
  // area shows it once the line has faded in: glyph pixel v in the text's
  // colour base + v.
  function drawLine(canvas, font, shown) {
    canvas.width = kColumns;
    canvas.height = font.height;
    const context = canvas.getContext('2d');
    const image = context.createImageData(kColumns, font.height);
    const colours = [];
    for (let v = 0; v < 8; ++v) colours.push(colourOf(font.palette, font.textColour + v));
    const glyphIndexes = new Uint8Array(kColumns * font.height);
    let pen = 0;
    for (const character of shown) {
      const code = character.charCodeAt(0);
      if (code === 0) break;
      if (code === kHalfSpace) {
        pen += font.width >> 1;
        continue;
      }
      const glyph = code - kFirstGlyphCharacter;
      if (glyph >= 0 && glyph < font.count && pen < kColumns) {
        const first = glyph * font.width * font.height;
        for (let row = 0; row < font.height; ++row) {
          for (let column = 0; column < font.width && pen + column < kColumns; ++column) {
            glyphIndexes[row * kColumns + pen + column] = font.glyphs[first + row * font.width + column];
          }
        }
      }
      pen += font.width;
    }
    for (let i = 0; i < glyphIndexes.length; ++i) {
      const [r, g, b] = colours[glyphIndexes[i] & 7];
      image.data.set([r, g, b, 255], 4 * i);
    }
    context.putImageData(image, 0, 0);
  }

  // The logo turning in `canvas`: the model's faces in their own colours,
  // lit from the viewer's side, drawn far to near. It turns for a while
  // after it changes or is pointed at (turn()), then rests, so that a form
  // left open costs the device nothing.
  class LogoView {
    constructor(canvas, palette) {
      this.canvas = canvas;
      this.context = canvas.getContext('2d');
      this.palette = palette;
      this.model = null;
      this.frame = 0;
      this.running = false;
      this.drawnAt = -Infinity;
      this.inView = true;
      this.until = 0;
      this.step = this.step.bind(this);
      canvas.addEventListener('pointerenter', () => this.turn());
      canvas.addEventListener('pointerdown', () => this.turn());
      // Off the screen (the form scrolled on) it is not drawn at all.
      if (window.IntersectionObserver) {
        new IntersectionObserver((entries) => {
          this.inView = entries[entries.length - 1].isIntersecting;
        }).observe(canvas);
      }
    }

    show(model) {
      this.model = model;
      if (model) this.turn();
      else this.clear();
    }

    turn() {
      this.until = performance.now() + kTurnMs;
      if (!this.running && this.model) {
        this.running = true;
        requestAnimationFrame(this.step);
      }
    }

    stop() {
      this.model = null;
      this.clear();
    }

    clear() {
      this.context.fillStyle = '#000';
      this.context.fillRect(0, 0, this.canvas.width, this.canvas.height);
    }

    step(time) {
      if (!this.model || !this.canvas.isConnected || time > this.until) {
        this.running = false;
        return;
      }
      // Half a turn every four seconds, as gently as the demo's logo turns,
      // 25 pictures a second: smooth enough for a preview at a fraction of
      // the screen's rate.
      if (this.inView && time - this.drawnAt >= kFrameMs) {
        this.drawnAt = time;
        this.draw((time / 4000) * Math.PI);
      }
      requestAnimationFrame(this.step);
    }

    draw(angle) {
      const { vertices, faces, sizes, colours } = this.model;
      const { width, height } = this.canvas;
      const cos = Math.cos(angle);
      const sin = Math.sin(angle);
      const tilt = 0.35;
      const points = [];
      for (let i = 0; i < vertices.length; i += 3) {
        const x = vertices[i] * cos + vertices[i + 2] * sin;
        const z0 = -vertices[i] * sin + vertices[i + 2] * cos;
        const y = vertices[i + 1] * Math.cos(tilt) - z0 * Math.sin(tilt);
        const z = vertices[i + 1] * Math.sin(tilt) + z0 * Math.cos(tilt) + 400;
        const scale = (width * 1.15) / z;
        points.push([width / 2 + x * scale, height / 2 - y * scale, z, x, y]);
      }
      const drawn = [];
      for (let f = 0; f < sizes.length; ++f) {
        const corners = [];
        for (let k = 0; k < sizes[f]; ++k) corners.push(points[faces[4 * f + k]]);
        const [a, b, c] = corners;
        // The face's normal in the viewer's space (x, y, z at 3, 4, 2):
        // lit as it faces the viewer, whichever way round it is wound.
        const u = [b[3] - a[3], b[4] - a[4], b[2] - a[2]];
        const v = [c[3] - a[3], c[4] - a[4], c[2] - a[2]];
        const n = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]];
        const length = Math.hypot(n[0], n[1], n[2]) || 1;
        const depth = corners.reduce((sum, p) => sum + p[2], 0) / corners.length;
        drawn.push({ corners, depth, light: Math.abs(n[2]) / length, colour: colours[f] });
      }
      drawn.sort((p, q) => q.depth - p.depth);
      this.clear();
      for (const face of drawn) {
        const [r, g, b] = colourOf(this.palette, face.colour);
        const shade = 0.55 + 0.45 * face.light;
        this.context.fillStyle = `rgb(${r * shade | 0},${g * shade | 0},${b * shade | 0})`;
        this.context.beginPath();
        face.corners.forEach(([x, y], k) => (k ? this.context.lineTo(x, y) : this.context.moveTo(x, y)));
        this.context.closePath();
        this.context.fill();
      }
    }
  }

  return { drawLine, LogoView, colourOf };
})();
