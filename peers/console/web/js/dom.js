// Small helpers for building elements; text always goes in as text, never as markup.
export function el(tag, attributes = {}, ...children) {
  const node = document.createElement(tag);
  // A button submits its form only when it says so: Enter in a dialog means OK.
  if (tag === 'button' && !('type' in attributes)) node.type = 'button';
  for (const [name, value] of Object.entries(attributes)) {
    if (value === undefined || value === null || value === false) continue;
    if (name === 'class') node.className = value;
    else if (name === 'text') node.textContent = value;
    // Through the CSSOM: the page's policy refuses style attributes.
    else if (name === 'style') node.style.cssText = value;
    else if (name.startsWith('on')) node.addEventListener(name.slice(2), value);
    else if (name in node && typeof value !== 'string') node[name] = value;
    else node.setAttribute(name, value === true ? '' : value);
  }
  for (const child of children.flat()) {
    if (child !== null && child !== undefined) node.append(child);
  }
  return node;
}

export function iconUrl(index, size = 16) {
  return `/icons/${size}/${index}`;
}

// A menu label without its "&" access-key marker.
export function label(text) {
  return (text || '').replace(/&(.)/g, '$1');
}
