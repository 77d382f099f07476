#!/usr/bin/env python3
"""Gives the interface's plain rectangles their frames: every button image
without a picture becomes the nine-slice button (with its pressed and
switched-off pictures), every dialog's "Frame" the nine-slice panel. The
pictures are near-white, so the colours stay as written. Edits the files in
place, in their own layout (only the image entries change), and leaves an
image that already has a picture alone, so running it twice changes nothing.

    python3 style_widgets.py FILE.json ...

make_pages.py runs it over the pages it writes.
"""
import json
import sys

BUTTON = {"sprite": "button", "type": "Sliced", "border": 40, "borderSize": 16,
          "pressedSprite": "button_pressed", "disabledSprite": "button_disabled"}
PANEL = {"sprite": "panel", "type": "Sliced", "border": 40, "borderSize": 20}
# One title style: white at the top of the letters shading to warm gold.
TITLE = '{"type": "Gradient", "StartColor": "#ffffff", "EndColor": "#ffc93c"}'


class Node:
    def __init__(self, value, start, end):
        self.value, self.start, self.end = value, start, end


def parse(text):
    """JSON with the span of every object and array (duplicate keys kept as a list of pairs)."""
    i = 0

    def ws():
        nonlocal i
        while i < len(text) and text[i] in " \t\r\n":
            i += 1

    def value():
        nonlocal i
        ws()
        start = i
        c = text[i]
        if c == "{":
            i += 1
            pairs = []
            ws()
            if text[i] == "}":
                i += 1
                return Node(pairs, start, i)
            while True:
                ws()
                k = value().value
                ws()
                assert text[i] == ":", i
                i += 1
                pairs.append((k, value()))
                ws()
                if text[i] == ",":
                    i += 1
                    continue
                assert text[i] == "}", i
                i += 1
                return Node(pairs, start, i)
        if c == "[":
            i += 1
            items = []
            ws()
            if text[i] == "]":
                i += 1
                return Node(items, start, i)
            while True:
                items.append(value())
                ws()
                if text[i] == ",":
                    i += 1
                    continue
                assert text[i] == "]", i
                i += 1
                return Node(items, start, i)
        dec = json.JSONDecoder()
        v, end = dec.raw_decode(text, i)
        i = end
        return Node(v, start, end)

    return value()


def get(node, key):
    if not isinstance(node.value, list) or (node.value and not isinstance(node.value[0], tuple)):
        return None
    for k, v in node.value:
        if k == key:
            return v
    return None


def is_title(node, parent_name):
    """A dialog's heading (a large text high in its frame) or a page's "Title"."""
    name = get(node, "name")
    comps = get(node, "components")
    if comps is None or not isinstance(comps.value, list):
        return None
    for c in comps.value:
        kind = get(c, "type")
        if kind is not None and kind.value == "Gradient":
            return None
    for c in comps.value:
        kind = get(c, "type")
        if kind is None or kind.value != "Text":
            continue
        size = get(c, "fontSize")
        pos = get(node, "position")
        high = pos is not None and isinstance(pos.value, list) and len(pos.value) > 1 and pos.value[1].value >= 100
        big = size is not None and size.value >= 28
        if big and name is not None and (name.value == "Title" or name.value.startswith("TextTitle")):
            return c
        if parent_name == "Frame" and size is not None and size.value >= 30 and high:
            return c
    return None


def edits(node, out, parent_name=None, titles=None):
    """Collects the image entries to restyle and the titles to shade."""
    v = node.value
    if isinstance(v, list) and v and isinstance(v[0], tuple):  # an object
        comps = get(node, "components")
        name = get(node, "name")
        if titles is not None:
            t = is_title(node, parent_name)
            if t is not None:
                titles.append(t)
        if comps is not None and isinstance(comps.value, list):
            kinds = [(get(c, "type") or get(c, "component")) for c in comps.value]
            kinds = [k.value if k else None for k in kinds]
            style = None
            if "Button" in kinds:
                style = BUTTON
            elif name is not None and name.value == "Frame":
                style = PANEL
            if style and "Image" in kinds:
                image = comps.value[kinds.index("Image")]
                keys = [k for k, _ in image.value]
                # an image named by "component" has a fill type of its own
                if "sprite" not in keys and "component" not in keys:
                    out.append((image, style))
        here = name.value if name is not None and isinstance(name.value, str) else parent_name
        for key, child in v:
            edits(child, out, here if key == "children" else parent_name, titles)
    elif isinstance(v, list):
        for child in v:
            edits(child, out, parent_name, titles)


def restyle(text):
    root = parse(text)
    found, titles = [], []
    edits(root, found, None, titles)
    changes = [(image.start, image.end, style) for image, style in found]
    changes += [(t.end, t.end, None) for t in titles]
    # from the back, so earlier spans keep their offsets
    for start, end, style in sorted(changes, key=lambda e: -e[0]):
        if style is None:  # a title: its shading goes right after its text
            text = text[:end] + ",\n" + TITLE + text[end:]
            continue
        body = text[start:end]
        head = '"type": "Image"'
        at = body.find(head)
        if at < 0:
            continue
        extra = ", ".join("%s: %s" % (json.dumps(k), json.dumps(v)) for k, v in style.items())
        body = body[:at] + '"component": "Image", ' + extra + body[at + len(head):]
        text = text[:start] + body + text[end:]
    return text, len(found) + len(titles)


def main(paths):
    for path in paths:
        with open(path, encoding="utf-8") as f:
            text = f.read()
        new, n = restyle(text)
        json.loads(new)  # still JSON
        if new != text:
            with open(path, "w", encoding="utf-8") as f:
                f.write(new)
        print("%s: %d images framed or titles shaded" % (path, n))


if __name__ == "__main__":
    main(sys.argv[1:])
