#!/usr/bin/env python3
"""Writes the pictures and the stock of the scene collection into data/scenes/: the demo's
vehicles (drawn by tools/demo_art, as tools/make_demo.py draws them) with a tram, road
vehicles and a container wagon, the stock file scenes.stk that describes them, and the
backgrounds, foregrounds and line pieces that the collection's scene scripts name.

The scene scripts themselves (data/scenes/*.ttt and data/scenes/parts/) are written by
hand, as a scene author writes them; the heights of the tracks and platforms below are the
ones they use (each script's comments name them). Run this again after changing a
drawing; the output is the same on every machine.

Usage: tools/make_scenes.py [output folder]   (default: data/scenes beside this folder)
"""
import os
import sys

sys.dont_write_bytecode = True  # leave no cache folder in tools/
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import make_demo  # noqa: E402
from demo_art import scene_scenery as sc  # noqa: E402
from demo_art import scene_vehicles, scenery  # noqa: E402
from demo_art.gif import gif_bytes  # noqa: E402
from make_demo import Entry, door_items, panto_items  # noqa: E402

GENERATOR = "tools/make_scenes.py"


def vehicles():
    """The stock's pictures and categories: the demo's, and the collection's own."""
    pictures, categories = make_demo.build()
    for scenery_of_the_demo in ("demo_land.gif", "demo_station.gif"):
        del pictures[scenery_of_the_demo]
    tram = scene_vehicles.tram()
    pictures.update({
        "tram.gif": (tram.canvas, True),
        "door_t.gif": (scene_vehicles.tram_door(), False),
        "car.gif": (scene_vehicles.car().canvas, True),
        "bus.gif": (scene_vehicles.bus().canvas, True),
        "wagon_cont.gif": (scene_vehicles.container_wagon().canvas, True),
    })
    blue = [("car_red", "car_blue")]
    green = [("car_red", "car_green")]
    recolour = make_demo.recolour_items
    by_key = {key: items for key, _, items in categories}
    by_key["UNITS"].append(Entry("TRAM", "R", "T", "tram.gif", panto_items(tram) + door_items("DOD", "DOOR_T", tram)))
    by_key["FREIGHT"].append(Entry("WAGON_CONT", "N", " ", "wagon_cont.gif"))
    by_key["PARTS"].append(Entry("DOOR_T", "R", " ", "door_t.gif"))
    categories.insert(len(categories) - 1, ("ROAD", "Road vehicles", [
        Entry("CAR", "N", " ", "car.gif"),
        Entry("CAR_BLUE", "N", " ", "car.gif", recolour(blue)),
        Entry("CAR_GREEN", "N", " ", "car.gif", recolour(green)),
        Entry("BUS", "N", " ", "bus.gif"),
    ]))
    return pictures, categories


DESCRIPTIONS = make_demo.DESCRIPTIONS[:-1] + [
    ("DOOR_A,DOOR_A2,DOOR_B,DOOR_R,DOOR_T", ["The two leaves of a closed double door.",
                                             "The coaches, the railcar and the tram open them at the stops."]),
    ("TRAM", ["%TRACTION E", "%POWER 420", "%VMAX 70", "%SEATS 56",
              "A three-section low-floor tram with a cab at each end and three double doors."]),
    ("WAGON_CONT", ["%TRACTION N", "%LOAD 40", "A flat wagon with two containers."]),
    ("CAR,CAR_BLUE,CAR_GREEN", ["A small car for the street beside the tram line."]),
    ("BUS", ["A town bus."]),
]

# Tracks and platforms of the landscapes: rail heights above the picture's bottom, the
# platforms as (rail, top of the platform wall, back of the platform).
MAIN_LINE = dict(tracks=[30, 110, 190], platforms=[(190, 206, 226)], seed=11)
JUNCTION = dict(tracks=[40, 120, 200], platforms=[(200, 214, 232)], seed=23)
TERMINUS = dict(tracks=[60, 170], platforms=[(60, 74, 96), (170, 184, 206)], seed=31, town=True)
WINTER = dict(tracks=[50, 140], platforms=[(140, 156, 176)], seed=41, winter=True)
COUNTRY = dict(tracks=[70], platforms=[(70, 84, 100)], seed=53)
HILLS = dict(tracks=[40, 130], seed=61)
VALLEY = dict(tracks=[60], platforms=[(60, 74, 92)], seed=83, horizon=250)
DEPOT = dict(tracks=[30], seed=91, horizon=150, trees=False, height=400)
# The lines of the sections: the rows of one line's band, and of its part below the rail,
# where the line's label stands.
YARD_LINE = 80
MEADOW_LINE = 90
LINE_BELOW = 16
YARD = dict(tracks=[], seed=71, horizon=130, trees=False, height=340)


def scenery_pictures():
    land = sc.landscape
    return {
        "main_land.gif": (land(**MAIN_LINE), False),
        "main_station.gif": (scenery.station(), True),
        "junction_land.gif": (land(**JUNCTION), False),
        "signal_box.gif": (sc.signal_box(), True),
        "terminus_land.gif": (land(**TERMINUS), False),
        "terminus_hall.gif": (sc.terminus_hall(), True),
        "buffer_stop.gif": (sc.buffer_stop(), True),
        "winter_land.gif": (land(**WINTER), False),
        "winter_station.gif": (sc.recolour(scenery.station(), {"roof": "snow", "roof_dk": "snow_sh",
                                                                  "roof_lt": "snow"}), True),
        "country_land.gif": (land(**COUNTRY), False),
        "hills_land.gif": (land(**HILLS), False),
        "yard_land.gif": (land(**YARD), False),
        "valley_land.gif": (land(**VALLEY), False),
        "depot_land.gif": (land(**DEPOT), False),
        "engine_shed.gif": (sc.engine_shed(), True),
        "street.gif": (sc.street(rail=80, road=30, kerb_top=106, front=136), False),
        "fg_mast.gif": (sc.mast_in_front(), True),
        "fg_signal.gif": (sc.signal_post(), True),
        "fg_yard_signal.gif": (sc.signal_post(78), True),
        "fg_lamp.gif": (sc.street_lamp(), True),
        "passengers.gif": (sc.passengers(), True),
        "passengers2.gif": (sc.passengers(3, seed=8), True),
        "lying_snow.gif": (sc.lying_snow(), True),
        "crossing.gif": (sc.crossing_post(), True),
        "yard_strip.gif": (sc.ground_strip(YARD_LINE, LINE_BELOW), False),
        "meadow_strip.gif": (sc.ground_strip(MEADOW_LINE, LINE_BELOW, "plain", seed=13), False),
    }


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "data", "scenes")
    os.makedirs(out, exist_ok=True)
    pictures, categories = vehicles()
    pictures.update(scenery_pictures())
    for name, (canvas, transparent) in sorted(pictures.items()):
        with open(os.path.join(out, name), "wb") as f:
            f.write(gif_bytes(canvas, transparent))
    text = make_demo.stock_text(categories, DESCRIPTIONS, "the Yov scene collection", GENERATOR)
    with open(os.path.join(out, "scenes.stk"), "wb") as f:
        f.write(text.encode("ascii"))


if __name__ == "__main__":
    main()
