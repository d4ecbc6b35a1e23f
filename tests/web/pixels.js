// Reading the screen back: a screenshot's pixels, and where a world point lands on it by a
// camera model of our own (the demo's orbit camera: azimuth about Y, elevation, distance,
// looking at the origin, 45 degree vertical field of view), independent of the program's.

// The screenshot's RGBA pixels as { width, height, data }, decoded by the browser itself.
export async function screenshotPixels(page) {
  const png = await page.screenshot({ encoding: 'base64' });
  return page.evaluate(async (data) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + data;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const g = canvas.getContext('2d');
    g.drawImage(image, 0, 0);
    return { width: image.width, height: image.height, data: Array.from(g.getImageData(0, 0, image.width, image.height).data) };
  }, png);
}

export function pixel(shot, x, y) {
  const i = 4 * (Math.round(y) * shot.width + Math.round(x));
  return shot.data.slice(i, i + 3);
}

// Whether a pixel within `radius` of (x, y) is within `tolerance` of `rgb` in every channel.
export function colourNear(shot, x, y, rgb, radius = 4, tolerance = 40) {
  for (let dy = -radius; dy <= radius; ++dy)
    for (let dx = -radius; dx <= radius; ++dx) {
      const px = x + dx, py = y + dy;
      if (px < 0 || py < 0 || px >= shot.width || py >= shot.height) continue;
      const p = pixel(shot, px, py);
      if (p.every((c, k) => Math.abs(c - rgb[k]) <= tolerance)) return true;
    }
  return false;
}

// How many pixels are within `tolerance` of `rgb`.
export function countColour(shot, rgb, tolerance = 24) {
  let n = 0;
  for (let i = 0; i < shot.data.length; i += 4)
    if (Math.abs(shot.data[i] - rgb[0]) <= tolerance && Math.abs(shot.data[i + 1] - rgb[1]) <= tolerance &&
        Math.abs(shot.data[i + 2] - rgb[2]) <= tolerance) ++n;
  return n;
}

const sub = (a, b) => a.map((v, i) => v - b[i]);
const dot = (a, b) => a.reduce((s, v, i) => s + v * b[i], 0);
const cross = (a, b) => [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]];
const unit = (a) => { const l = Math.hypot(...a); return a.map((v) => v / l); };

// The CSS pixel (origin top-left) where world point `p` appears in a width x height view of
// the camera at azimuth and elevation `angles` (degrees) and `distance` from `target`.
export function project(p, width, height, angles = [20, 20], distance = 6, target = [0, 0, 0]) {
  const a = angles[0] * Math.PI / 180, e = angles[1] * Math.PI / 180;
  const eye = [target[0] + distance * Math.cos(a) * Math.cos(e), target[1] + distance * Math.sin(e),
    target[2] + distance * Math.sin(a) * Math.cos(e)];
  const forward = unit(sub(target, eye));
  const right = unit(cross(forward, [0, 1, 0]));
  const up = cross(right, forward);
  const v = sub(p, eye);
  const depth = dot(v, forward);
  const f = 1 / Math.tan(22.5 * Math.PI / 180);
  const ndcX = f * dot(v, right) / depth / (width / height), ndcY = f * dot(v, up) / depth;
  return [(ndcX + 1) / 2 * width, (1 - ndcY) / 2 * height];
}
