"""Side views of the vehicles the scene collection adds to the demo's: a tram with its own
door leaves, road vehicles for the street, a container wagon and a flat wagon.

Drawn as the demo's vehicles are (vehicles.py): a 60-row canvas whose bottom row touches
the rail or the road, cut down to its top row unless a pantograph needs the full height.
"""
from .raster import Canvas
from .vehicles import (HEIGHT, Vehicle, buffers, doorways, single_axle, slope_glass, window,
                       wheel)

TRAM_DOOR_W = 16


def tram():
    """A three-section tram: cabs at both ends, a pantograph over the middle, three doors."""
    w = 172
    doors = [(22, 21), (78, 21), (w - 22 - TRAM_DOOR_W, 21)]
    c = Canvas(w, HEIGHT)
    body = [(3, 50), (3, 28), (7, 21), (12, 19), (w - 13, 19), (w - 8, 21), (w - 4, 28), (w - 4, 50)]
    c.poly(body, "tram")
    c.rect(3, 41, w - 4, 50, "tram_dk")
    c.hline(3, w - 4, 40, "cream")
    c.rect(12, 16, w - 13, 18, "silver")  # roof
    c.hline(13, w - 14, 16, "pale")
    c.rect(64, 13, 108, 15, "grey")  # roof equipment under the pantograph
    c.hline(64, 108, 13, "silver")
    for x in (58, 114):  # joints between the sections
        c.vline(x, 20, 50, "tram_dk")
        c.vline(x + 1, 20, 50, "coal")

    def cab(X):
        slope_glass(c, X, 21, 30, 8, 3, 5)
        lx = min(X(4), X(5))
        c.rect(lx, 43, lx + 1, 44, "lamp")
        c.rect(lx, 47, lx + 1, 47, "tail")

    cab(lambda x: x)
    cab(lambda x: w - 1 - x)
    for x in (42, 62, 96, 118, 134):
        if any(d <= x + 11 and x <= d + TRAM_DOOR_W for d, _ in doors):
            continue
        window(c, x, 24, x + 11, 34)
    doorways(c, doors, TRAM_DOOR_W)
    for cx in (24, 86, w - 25):  # small wheels under a low floor
        wheel(c, cx - 6, 4)
        wheel(c, cx + 6, 4)
        c.rect(cx - 10, 51, cx + 10, 53, "coal")
    c.outline()
    return Vehicle(c, doors=doors, pantographs=[(72, 0)])


def tram_door(colour="tram", dark="tram_dk"):
    """Both leaves of a closed tram door, glazed almost to the floor."""
    from .vehicles import DOOR_H
    c = Canvas(TRAM_DOOR_W, DOOR_H, colour)
    half = TRAM_DOOR_W // 2
    for x0, x1 in ((0, half - 1), (half, TRAM_DOOR_W - 1)):
        c.frame(x0, 0, x1, DOOR_H - 1, dark)
        c.rect(x0 + 2, 2, x1 - 2, 18, "glass")
        c.hline(x0 + 2, x1 - 2, 3, "glass2")
    c.hline(0, TRAM_DOOR_W - 1, DOOR_H - 1, "coal")
    return c


def car(body="car_red"):
    """A small saloon car."""
    w = 64
    c = Canvas(w, HEIGHT)
    base = HEIGHT - 1
    c.poly([(2, base - 6), (2, base - 14), (10, base - 16), (18, base - 25), (44, base - 25), (52, base - 16),
            (61, base - 14), (61, base - 6)], body)
    c.poly([(20, base - 16), (24, base - 23), (31, base - 23), (31, base - 16)], "glass")
    c.poly([(34, base - 16), (34, base - 23), (43, base - 23), (48, base - 16)], "glass")
    c.hline(3, 60, base - 12, "pale")
    c.rect(58, base - 13, 60, base - 11, "lamp")
    c.rect(2, base - 13, 3, base - 11, "tail")
    for cx in (15, 48):
        c.disc(cx, base - 5, 5, "coal")
        c.disc(cx, base - 5, 2.5, "silver")
    c.outline()
    return Vehicle(c).crop()


def bus():
    """A town bus, two doors."""
    w = 150
    c = Canvas(w, HEIGHT)
    base = HEIGHT - 1
    c.rect(3, base - 44, w - 4, base - 6, "car_blue")
    c.rect(3, base - 14, w - 4, base - 6, "blue_dk")
    c.rect(6, base - 47, w - 7, base - 45, "silver")
    for x in range(30, w - 20, 20):
        window(c, x, base - 40, x + 15, base - 26)
    window(c, w - 16, base - 40, w - 6, base - 22)  # windscreen
    for dx in (10, w - 40):
        c.rect(dx, base - 40, dx + 14, base - 8, "glass")
        c.vline(dx + 7, base - 40, base - 8, "coal")
    for cx in (28, w - 30):
        c.disc(cx, base - 6, 6, "coal")
        c.disc(cx, base - 6, 3, "silver")
    c.rect(w - 5, base - 12, w - 4, base - 10, "lamp")
    c.outline()
    return Vehicle(c).crop()


def container_wagon():
    """A flat wagon carrying two containers."""
    w = 140
    c = Canvas(w, HEIGHT)
    c.rect(4, 42, w - 5, 45, "coal")
    c.hline(4, w - 5, 42, "iron")
    for x0, colour in ((8, "container"), (72, "container2")):
        c.rect(x0, 20, x0 + 59, 41, colour)
        for x in range(x0 + 3, x0 + 58, 4):
            c.vline(x, 22, 39, "coal" if colour == "container" else "brown_dk")
        c.frame(x0, 20, x0 + 59, 41, "ink")
    single_axle(c, 28)
    single_axle(c, w - 29)
    buffers(c, w, y=41)
    c.outline()
    return Vehicle(c).crop()
