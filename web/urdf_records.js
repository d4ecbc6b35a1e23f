// A URDF description's XML as the records the program's browser reader takes
// (src/scene/urdf_records.hpp): the browser parses the XML, the program reads every number and
// checks everything else, as the desktop's reader does. The program calls
// globalThis.ikdemoUrdfRecords(text) and gets the records as JSON text.
'use strict';

(function () {
  // The element's attribute as written, or null where it has none.
  function attr(element, name) {
    return element && element.hasAttribute(name) ? element.getAttribute(name) : null;
  }

  // The element's first child element called `name`, or null.
  function child(element, name) {
    if (!element) return null;
    for (var c = element.firstElementChild; c; c = c.nextElementSibling) if (c.tagName === name) return c;
    return null;
  }

  function children(element, name) {
    var out = [];
    for (var c = element.firstElementChild; c; c = c.nextElementSibling) if (c.tagName === name) out.push(c);
    return out;
  }

  function origin(element) {
    var o = child(element, 'origin');
    return o ? { xyz: attr(o, 'xyz'), rpy: attr(o, 'rpy') } : null;
  }

  function material(element) {
    if (!element) return null;
    return { name: attr(element, 'name'), color: attr(child(element, 'color'), 'rgba'),
      texture: attr(child(element, 'texture'), 'filename') };
  }

  function geometry(visual) {
    var g = child(visual, 'geometry');
    var shape = g && g.firstElementChild;
    if (!shape) return null;
    return { type: shape.tagName, size: attr(shape, 'size'), radius: attr(shape, 'radius'),
      length: attr(shape, 'length'), filename: attr(shape, 'filename'), scale: attr(shape, 'scale') };
  }

  function link(element) {
    return {
      name: attr(element, 'name'),
      visuals: children(element, 'visual').map(function (v) {
        return { origin: origin(v), geometry: geometry(v), material: material(child(v, 'material')) };
      }),
    };
  }

  function joint(element) {
    var axis = child(element, 'axis'), limit = child(element, 'limit'), mimic = child(element, 'mimic');
    return {
      name: attr(element, 'name'),
      type: attr(element, 'type'),
      parent: attr(child(element, 'parent'), 'link'),
      child: attr(child(element, 'child'), 'link'),
      origin: origin(element),
      axis: axis ? { xyz: attr(axis, 'xyz') } : null,
      limit: limit ? { lower: attr(limit, 'lower'), upper: attr(limit, 'upper'), effort: attr(limit, 'effort'),
        velocity: attr(limit, 'velocity') } : null,
      mimic: mimic ? { joint: attr(mimic, 'joint') } : null,
    };
  }

  // Chromium reports a parse error as a document holding <parsererror> with a text such as
  // "error on line 3 at column 7: Opening and ending tag mismatch: ...".
  function xmlError(doc) {
    var error = doc.getElementsByTagName('parsererror')[0];
    if (!error) return null;
    var text = error.textContent.replace(/\s+/g, ' ').trim();
    var at = /line (\d+) at column (\d+): ?(.*)/.exec(text);
    return at ? { line: +at[1], column: +at[2], message: at[3].replace(/ Below is a rendering.*$/, '').trim() }
      : { line: 0, column: 0, message: text };
  }

  globalThis.ikdemoUrdfRecords = function (text) {
    var doc = new DOMParser().parseFromString(text, 'application/xml');
    var error = xmlError(doc);
    if (error) return JSON.stringify({ xml_error: error });
    var robot = doc.documentElement;
    if (!robot || robot.tagName !== 'robot') return JSON.stringify({ robot: false });
    return JSON.stringify({
      robot: true,
      name: attr(robot, 'name'),
      materials: children(robot, 'material').map(material),
      links: children(robot, 'link').map(link),
      joints: children(robot, 'joint').map(joint),
    });
  };
})();
