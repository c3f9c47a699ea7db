"""Backgrounds and scenery of the scene collection: landscapes with tracks and platforms at
the heights a scene asks for (in summer and in winter), a street with town houses, and the
pieces that stand on a line: posts in front of the trains, waiting passengers, buffer
stops, a signal box, an engine shed, a terminus building, lying snow.

Heights are rows above the picture's bottom edge (yb), as in scenery.py: a scene puts a
landscape with its bottom on the scene's bottom, and a path's Y is its rail's yb.
"""
from .raster import C, Canvas, Lcg
from .scenery import SKY_TOP, SKY_TOP_ROWS, band, brickwork, cloud, grass, periodic, row, sky_gradient, track_bed, tree

LAND_W = 512
LAND_H = 640

WINTER = {
    "grass": "snow", "grass_dk": "snow_sh", "grass_lt": "snow", "flower": "snow", "flower2": "snow_sh",
    "hill": "snow_sh", "hill2": "snow_dk", "hill_far": "snow_dk", "hill_far2": "wsky1",
    "leaf": "pine", "leaf_dk": "pine_dk", "leaf_lt": "snow",
    "sky0": "wsky0", "sky1": "wsky1", "sky2": "wsky2", "sky3": "wsky3", "sky4": "wsky4", "sky5": "wsky4",
    "sky6": "snow_sh", "cloud": "wsky4", "cloud_sh": "wsky3", "ballast_lt": "snow_sh",
    "concrete_lt": "snow", "edge": "snow_sh",
}


def recolour(c, mapping):
    table = list(range(256))
    for old, new in mapping.items():
        table[C(old)] = C(new)
    c.px[:] = bytes(table[p] for p in c.px)
    return c


def sky(c, horizon):
    sky_gradient(c, horizon, ["sky6", "sky5", "sky4", "sky3", "sky2", "sky1", SKY_TOP])


def clouds(c, placed):
    """Clouds (x, yb, size) that stay below the sky's plain top rows: a cloud cut by the
    picture's top would stand against the plain background above it."""
    for cx, yb, size in placed:
        if yb + 2 * size < c.h - SKY_TOP_ROWS:
            cloud(c, cx, yb, size)


def hills(c, base):
    for x in range(c.w):
        far = base + 58 + periodic(x, [(24, 1, 0.9), (10, 3, 2.4), (5, 6, 0.1)])
        near = base + 22 + periodic(x, [(16, 2, 0.5), (8, 5, 1.7), (3, 9, 2.9)])
        for yb in range(base - 40, int(far) + 1):
            c.put(x, row(c, yb), "hill_far2" if (x * 5 + yb * 7) % 29 == 0 else "hill_far")
        for yb in range(base - 40, int(near) + 1):
            c.put(x, row(c, yb), "hill2" if yb < near - 5 and (x // 4 + yb // 3) % 11 == 0 else "hill")


def platform(c, rail, top, back):
    """A platform beside the track on rail: its wall up to top, its surface up to back."""
    band(c, rail, top - 1, "concrete_dk")
    for x in range(0, c.w, 32):
        c.vline(x, row(c, top - 1), row(c, rail), "steel")
    band(c, rail, rail + 1, "iron")
    band(c, top, back - 1, "concrete")
    band(c, top, top + 1, "concrete_lt")
    band(c, top + 3, top + 3, "edge")
    for yb in range(top + 6, back, 6):
        band(c, yb, yb, "concrete_lt")


def landscape(tracks, platforms=(), winter=False, seed=1, horizon=None, trees=True, height=LAND_H, town=False):
    """Sky, hills, meadow and the track beds of the given rails, the platforms
    (rail, top, back) beside them; a town stands behind them instead of the trees, and
    winter recolours it all under snow."""
    c = Canvas(LAND_W, height, "sky6")
    rnd = Lcg(seed)
    ground = max([r + 10 for r in tracks] + [b for _, _, b in platforms] + [0])
    horizon = horizon if horizon is not None else ground + 110
    sky(c, horizon - 20)
    clouds(c, [(60, horizon + 300, 15), (290, horizon + 340, 11), (430, horizon + 240, 18), (180, horizon + 190, 9)])
    hills(c, horizon)
    grass(c, 0, horizon - 30, rnd, 0 if winter else 160)
    if town:
        houses(c, ground, rnd)
    elif trees:
        for k in range(9):
            x = (k * 61 + seed * 17) % LAND_W
            yb = ground + 14 + (k * 13) % 40
            if yb + 30 < horizon:
                tree(c, x, yb, 8 + (k * 7) % 6)
    for rail, top, back in platforms:
        platform(c, rail, top, back)
    for rail in tracks:
        track_bed(c, rail, rnd)
    if winter:
        recolour(c, WINTER)
        for _ in range(LAND_W * 4):  # snow lying on the ballast
            x, yb = rnd.next(LAND_W), rnd.next(ground)
            if c.get(x, row(c, yb)) in (C("ballast"), C("ballast_dk"), C("sleeper")):
                c.put(x, row(c, yb), "snow" if rnd.next(2) else "snow_sh")
    return c


# --- town --------------------------------------------------------------------------------

def house(c, x0, w, yb0, h, wall, roof, rnd):
    x1 = x0 + w - 1
    top = row(c, yb0 + h)
    c.rect(x0, top, x1, row(c, yb0), wall)
    c.poly([(x0 - 3, top + 1), (x1 + 4, top + 1), (x1 - 6, top - 16), (x0 + 6, top - 16)], roof)
    c.hline(x0 - 3, x1 + 3, top, "roof_dk")
    floors = (h - 14) // 26
    for f in range(floors):
        y = top + 8 + f * 26
        for x in range(x0 + 6, x1 - 10, 18):
            c.rect(x - 1, y - 1, x + 10, y + 15, "mortar")
            c.rect(x, y, x + 9, y + 14, "glass")
            c.hline(x, x + 9, y + 6, "white")
            if rnd.next(3) == 0:
                c.rect(x + 1, y + 7, x + 8, y + 13, "lamp")
    c.rect(x0 + w // 2 - 6, row(c, yb0 + 22), x0 + w // 2 + 5, row(c, yb0), "wood")  # front door
    c.vline(x0 + w // 2, row(c, yb0 + 22), row(c, yb0), "wood_dk")


def houses(c, front, rnd):
    """A row of town houses across the picture, standing on front."""
    walls = ["plaster", "plaster2", "plaster3", "plaster4", "brick"]
    x = 0
    k = 0
    while x < c.w:
        w = min([96, 80, 112, 88][k % 4], c.w - x)
        h = [120, 96, 146, 110][k % 4]
        house(c, x, w, front, h, walls[k % len(walls)], "roof" if k % 2 else "roof_lt", rnd)
        x += w
        k += 1


def street(rail, road, kerb_top, front, winter=False, seed=7):
    """A street: the road with the tram track (rail) and the lane (road) on it, the
    pavement from kerb_top, house fronts from front up, sky above."""
    c = Canvas(LAND_W, LAND_H, "sky6")
    rnd = Lcg(seed)
    sky(c, front + 140)
    clouds(c, [(90, front + 300, 14), (350, front + 360, 12)])
    houses(c, front, rnd)
    band(c, kerb_top, front - 1, "concrete")  # pavement
    for yb in range(kerb_top + 4, front, 6):
        band(c, yb, yb, "concrete_lt")
    band(c, kerb_top - 2, kerb_top - 1, "kerb")
    band(c, 0, kerb_top - 3, "asphalt")
    for _ in range(LAND_W * 6):
        x, yb = rnd.next(LAND_W), rnd.next(kerb_top - 3)
        c.put(x, row(c, yb), "asphalt_lt")
    for x in range(0, LAND_W, 64):  # lane markings
        c.rect(x, row(c, road - 3), x + 31, row(c, road - 4), "white")
    band(c, rail - 1, rail - 1, "rail")  # the tram's grooved rail in the road
    band(c, rail - 2, rail - 2, "coal")
    if winter:
        recolour(c, WINTER)
    return c


# --- pieces that stand on a line ---------------------------------------------------------

def mast_in_front(w=256, h=120):
    """A catenary mast standing between the viewer and the track, every w pixels."""
    c = Canvas(w, h)
    x = w // 2
    c.rect(x, 0, x + 3, h - 1, "post")
    c.vline(x, 0, h - 1, "post_lt")
    c.rect(x - 2, h - 4, x + 5, h - 1, "iron")  # foundation
    for y in range(8, h - 8, 12):  # the lattice of the mast
        c.line(x, y, x + 3, y + 6, "post_lt")
    c.hline(x - 40, x + 3, 6, "post")  # the cantilever reaching over the track
    c.line(x, 1, x - 36, 6, "post")
    return c


def signal_post(h=110):
    """A colour-light signal on its post, its red lamp lit."""
    c = Canvas(24, h)
    c.rect(10, 20, 12, h - 1, "post")
    c.vline(10, 20, h - 1, "post_lt")
    c.rect(4, 0, 18, 28, "coal")
    c.disc(11, 7, 3.5, "signal_red")
    c.disc(11, 19, 3.5, "iron")
    c.rect(7, h - 3, 15, h - 1, "iron")
    return c


def street_lamp(h=104):
    c = Canvas(28, h)
    c.rect(12, 8, 14, h - 1, "post")
    c.vline(12, 8, h - 1, "post_lt")
    c.hline(4, 14, 8, "post")
    c.rect(2, 9, 9, 13, "coal")
    c.rect(3, 12, 8, 13, "lamp")
    c.rect(9, h - 4, 17, h - 1, "post")
    return c


def person(c, x, coat, tall=0):
    """One waiting passenger, 6 wide, feet on the bottom row."""
    b = c.h - 1
    c.rect(x + 1, b - 6, x + 2, b, "coal")  # legs
    c.rect(x + 3, b - 6, x + 4, b, "coal")
    c.rect(x, b - 17 - tall, x + 5, b - 7, coat)  # coat
    c.rect(x + 1, b - 22 - tall, x + 4, b - 18 - tall, "skin")  # head
    c.hline(x + 1, x + 4, b - 22 - tall, "hair")


def passengers(count=4, seed=3):
    """Waiting passengers in a row: a temporary background the train takes away."""
    rnd = Lcg(seed)
    c = Canvas(count * 12, 26)
    coats = ["coat1", "coat2", "coat3"]
    for k in range(count):
        person(c, 2 + k * 12 + rnd.next(3), coats[(k + seed) % 3], rnd.next(3))
    return c


def buffer_stop():
    c = Canvas(34, 34)
    c.rect(6, 10, 9, 33, "iron")  # the frame
    c.line(10, 14, 30, 33, "iron")
    c.line(11, 14, 31, 33, "iron")
    c.rect(0, 12, 14, 19, "red")  # the beam
    for x in range(1, 14, 4):
        c.rect(x, 12, x + 1, 19, "white")
    c.rect(2, 20, 4, 22, "coal")
    c.disc(7, 4, 3, "signal_red")  # the stop lamp
    c.rect(6, 7, 8, 10, "coal")
    return c


def signal_box():
    w, h = 130, 96
    c = Canvas(w, h)
    b = h - 1
    for y in range(b - 40, b + 1):  # brick base
        for x in range(10, w - 10):
            c.put(x, y, "brick_dk" if (x + (y // 4) * 4) % 8 == 0 or y % 4 == 0 else "brick")
    c.rect(6, b - 70, w - 7, b - 41, "wood")  # the cabin with its long windows
    for x in range(10, w - 16, 18):
        c.rect(x, b - 66, x + 14, b - 48, "glass")
        c.hline(x, x + 14, b - 60, "white")
    c.poly([(0, b - 70), (w - 1, b - 70), (w - 22, b - 92), (21, b - 92)], "roof")
    c.hline(0, w - 1, b - 70, "roof_dk")
    c.rect(w - 30, b - 40, w - 12, b - 20, "wood_dk")  # stairs
    for y in range(b - 40, b, 4):
        c.hline(w - 30, w - 12, y, "wood")
    return c


def engine_shed():
    w, h = 300, 120
    c = Canvas(w, h)
    b = h - 1
    c.rect(0, 24, w - 1, b, "brick")
    for y in range(24, b, 4):
        c.hline(0, w - 1, y, "brick_dk")
    c.poly([(0, 24), (w - 1, 24), (w - 1, 10), (w // 2, 0), (0, 10)], "roof")
    for k in range(3):  # the three open gates, dark inside
        x0 = 14 + k * 96
        c.rect(x0, 40, x0 + 76, b, "ink")
        c.disc(x0 + 38, 44, 38, "brick_dk")
        c.disc(x0 + 38, 44, 35, "ink")
        c.rect(x0 - 2, 60, x0, b, "mortar")
    for x in range(8, w - 8, 24):  # roof lights
        c.rect(x, 12, x + 12, 16, "glass2")
    return c


def terminus_hall():
    """The head building at the end of the tracks: a hall with a glazed arch over the
    platforms, a clock tower at its side."""
    w, h = 210, 250
    c = Canvas(w, h)
    b = h - 1
    hall0, hall1 = 0, 170
    top = 70
    brickwork(c, hall0, top, hall1, b)
    c.poly([(hall0, top), (hall1, top), (hall1 - 12, top - 24), (hall0 + 12, top - 24)], "roof")
    c.hline(hall0, hall1, top, "roof_dk")
    cx, r = (hall0 + hall1) // 2, 66
    c.disc(cx, top + 80, r + 6, "mortar")
    c.disc(cx, top + 80, r, "glass")
    c.rect(cx - r - 6, top + 80, cx + r + 6, b, "mortar")
    c.rect(cx - r, top + 80, cx + r, b, "glass")
    glass = C("glass")
    for y in range(top + 14, b + 1):  # glazing bars, on the glass only
        for x in range(cx - r, cx + r + 1):
            if c.get(x, y) == glass and ((x - cx) % 12 == 0 or (y - top) % 18 == 4):
                c.put(x, y, "steel")
    c.rect(cx - 40, top + 4, cx + 40, top + 14, "sign")
    c.frame(cx - 40, top + 4, cx + 40, top + 14, "white")
    t0, t1 = hall1 + 2, w - 1  # the clock tower
    brickwork(c, t0, 10, t1, b)
    c.poly([(t0 - 3, 12), (t1 + 3, 12), ((t0 + t1) // 2, 0)], "roof")
    tc = (t0 + t1) // 2
    c.disc(tc, 34, 12, "mortar")
    c.disc(tc, 34, 10, "white")
    c.vline(tc, 26, 34, "ink")
    c.hline(tc, tc + 6, 34, "ink")
    for y in range(60, b - 30, 40):
        c.rect(tc - 5, y, tc + 5, y + 18, "glass")
    return c


def lying_snow(w=LAND_W, h=24, seed=5):
    """Snow lying beside the track, its top uneven: grows row by row from the bottom."""
    rnd = Lcg(seed)
    c = Canvas(w, h)
    for x in range(w):
        top = h - 1 - int(h * 0.75 + periodic(x, [(3, 4, 0.3), (2, 11, 1.1)]))
        for y in range(max(top, 0), h):
            c.put(x, y, "snow" if (y - top) > 1 or rnd.next(4) else "snow_sh")
    return c


def crossing_post():
    """A level-crossing post with its two lamps (dark until a train comes near)."""
    c = Canvas(22, 70)
    c.rect(10, 20, 11, 69, "post")
    c.rect(0, 6, 21, 16, "coal")
    c.disc(5, 11, 3.5, "iron")
    c.disc(16, 11, 3.5, "iron")
    c.line(2, 22, 19, 30, "white")  # the cross
    c.line(2, 30, 19, 22, "white")
    c.line(2, 23, 19, 31, "red")
    c.line(2, 31, 19, 23, "red")
    return c


def ground_strip(h, rail, ground="gravel", seed=9, winter=False):
    """The ground of one line of a section, h rows, with the track bed of its rail: lines of a
    section stand one above the other, so the strips join into a yard or a meadow."""
    c = Canvas(LAND_W, h, "ballast_dk" if ground == "gravel" else "grass")
    rnd = Lcg(seed)
    if ground == "plain":
        track_bed(c, rail, rnd)
        return c
    if ground == "gravel":
        for _ in range(LAND_W * h // 3):
            x, yb = rnd.next(LAND_W), rnd.next(h)
            c.put(x, row(c, yb), ["ballast", "ballast_lt", "sleeper", "grass_dk"][rnd.next(4)])
    else:
        grass(c, 0, h - 1, rnd, 30)
    track_bed(c, rail, rnd)
    if winter:
        recolour(c, WINTER)
    return c
