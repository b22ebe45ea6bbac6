"""The Python module against vorn-calc: the same digits, the same refusals, any array shape.

Run by ctest with the Python the module was built for, PYTHONPATH at the built module and
VORN_CALC at the vorn-calc of the same build.
"""

import json
import os
import subprocess
import tempfile
import threading
import unittest
import warnings

import numpy as np

import vorn

VORN_CALC = os.environ["VORN_CALC"]
FIXTURES = os.environ["VORN_FIXTURES_DIR"]


def calc(*arguments, stdin=None):
    """vorn-calc's JSON answer to arguments, or its message (without "vorn-calc: ")."""
    done = subprocess.run([VORN_CALC, *arguments, "--format", "json"], input=stdin,
                          capture_output=True, text=True, check=False)
    if done.returncode != 0:
        return done.returncode, done.stderr.strip().removeprefix("vorn-calc: ").split("\n")[0]
    return 0, json.loads(done.stdout)


def calc_json(*arguments, stdin=None):
    status, answer = calc(*arguments, stdin=stdin)
    if status != 0:
        raise AssertionError(f"vorn-calc {' '.join(arguments)} refused: {answer}")
    return answer


def column(answer, name):
    index = [c["name"] for c in answer["columns"]].index(name)
    return [row[index] for row in answer["rows"]]


def as_floats(cells):
    return np.array([np.nan if cell is None else cell for cell in cells], dtype=float)


# Energies spread log-uniformly over the tables' whole span, and their text as vorn-calc
# reads it (repr of a float reads back as the same double).
RANDOM = np.random.default_rng(20261225)
ENERGIES = 10.0 ** RANDOM.uniform(-3, 4, 1000)
ENERGY_LINES = "\n".join(repr(float(e)) for e in ENERGIES) + "\n"


class SameDigitsAsVornCalc(unittest.TestCase):
    """Every query gives the doubles vorn-calc --format json gives for the same inputs."""

    @classmethod
    def setUpClass(cls):
        cls.water = vorn.material("water, liquid")
        cls.pmma = vorn.material("PMMA")

    def assert_same(self, ours, theirs):
        np.testing.assert_array_equal(np.asarray(ours, dtype=float), as_floats(theirs))

    def test_value_queries_on_1000_random_energies(self):
        for material, name in ((self.water, "water, liquid"), (self.pmma, "PMMA")):
            with self.subTest(material=name):
                stopping = calc_json("stopping", name, "-", "--unit", "keV/um",
                                     stdin=ENERGY_LINES)
                for kind in ("electronic", "nuclear", "total"):
                    self.assert_same(material.stopping(ENERGIES, kind=kind, unit="keV/um"),
                                     column(stopping, kind))
                ranges = calc_json("range", name, "-", "--unit", "cm", stdin=ENERGY_LINES)
                self.assert_same(material.range(ENERGIES, unit="cm"), column(ranges, "csda_range"))
                self.assert_same(material.range(ENERGIES, kind="projected", unit="cm"),
                                 column(ranges, "projected_range"))
                straggling = calc_json("straggling", name, "-", stdin=ENERGY_LINES)
                self.assert_same(material.straggling(ENERGIES), column(straggling, "sigma_r"))

    def test_energy_from_range(self):
        ranges = self.water.range(ENERGIES[(ENERGIES > 0.01) & (ENERGIES < 5000)])
        lines = "\n".join(repr(float(r)) for r in ranges) + "\n"
        for kind, flag in (("csda", []), ("projected", ["--projected"])):
            with self.subTest(kind=kind):
                theirs = calc_json("energy", "water, liquid", "-", *flag, stdin=lines)
                self.assert_same(self.water.energy(ranges, kind=kind), column(theirs, "energy"))
        theirs = calc_json("energy", "water, liquid", "10 cm")
        self.assertEqual(self.water.energy(10, unit="cm"), column(theirs, "energy")[0])
        self.assertEqual(self.water.energy("10 cm"), column(theirs, "energy")[0])

    def test_reports_table_slab_wet_bragg(self):
        # (our Result, vorn-calc's arguments)
        cases = [
            (self.pmma.table(unit="MeV/mm"), ["table", "pmma", "--unit", "MeV/mm"]),
            (self.water.report("straggling", [10, 150]), ["straggling", "water, liquid", "10", "150"]),
            (vorn.slab(150, ["water, liquid:10cm", (self.pmma, "5 cm")], energy_spread="1%"),
             ["slab", "150", "water, liquid:10cm", "pmma:5cm", "--energy-spread", "1%"]),
            (vorn.slab([100, 230], [("aluminium", 2.5), ("water, liquid", "30 cm")], unit="mm"),
             ["slab", "-", "aluminium:2.5", "water, liquid:30cm", "--unit", "mm"]),
            (vorn.wet(150, ["pmma:5cm", ("lead", "2 mm")]), ["wet", "150", "pmma:5cm", "lead:2mm"]),
            # Layers in brackets as the command line takes them; one text is one layer.
            (vorn.slab(150, "[pmma --density 1.18]:1cm"),
             ["slab", "150", "[pmma --density 1.18]:1cm"]),
            (vorn.wet(150, ["[--formula C8H8 --density 1.05]:2cm"], water="[--element Pb]"),
             ["wet", "150", "[--formula C8H8 --density 1.05]:2cm", "--water", "[--element Pb]"]),
            (vorn.bragg(self.water, 150, energy_spread=1.5, step="0.5 mm"),
             ["bragg", "water, liquid", "150", "--energy-spread", "1.5", "--step", "0.5mm"]),
            (vorn.bragg("water, liquid", r80="15 cm", falloff="0.5 cm"),
             ["bragg", "water, liquid", "--r80", "15cm", "--falloff", "0.5cm"]),
            (vorn.bragg("water, liquid", 200, through=["pmma:5cm", ("lead", "1mm")], let=True),
             ["bragg", "water, liquid", "200", "--through", "pmma:5cm", "lead:1mm", "--let"]),
            (vorn.let(self.pmma, "120 MeV", energy_spread="1%"),
             ["let", "pmma", "120", "--energy-spread", "1%"]),
            (vorn.sobp("water, liquid", "10 cm", "15 cm"),
             ["sobp", "water, liquid", "--from", "10cm", "--to", "15cm"]),
            (vorn.sobp("water, liquid", 10, 12, curve=True, step="1 mm", unit="mm"),
             ["sobp", "water, liquid", "--from", "10", "--to", "12", "--curve", "--step", "1mm",
              "--unit", "mm"]),
        ]
        for ours, arguments in cases:
            with self.subTest(arguments=" ".join(arguments)):
                stdin = "100\n230\n" if "-" in arguments else None
                theirs = calc_json(*arguments, stdin=stdin)
                self.assertEqual(ours.columns, [c["name"] for c in theirs["columns"]])
                self.assertEqual(list(ours.units.values()),
                                 [c["unit"] or "" for c in theirs["columns"]])
                self.assertEqual(len(ours), len(theirs["rows"]))
                for c in theirs["columns"]:
                    cells = column(theirs, c["name"])
                    if isinstance(ours[c["name"]], list):
                        self.assertEqual(ours[c["name"]], cells)
                    else:
                        self.assert_same(ours[c["name"]], cells)
                self.assertEqual(ours.notes, theirs["notes"])
                their_figures = {f["name"]: f["value"] for f in theirs.get("figures", [])}
                self.assertEqual(ours.figures, their_figures)
                self.assertEqual([p["sha256"] for p in ours.provenance],
                                 [p.get("sha256") for p in theirs["materials"]])

    def test_computed_materials(self):
        cases = [
            (vorn.material(formula="C12H18O7", density=1.31), ["--formula", "C12H18O7", "--density", "1.31"]),
            (vorn.material(element="Zn"), ["--element", "Zn"]),
            (vorn.material(mass_fractions={"H": 0.111894, "O": 0.888106}, density=1,
                           mean_excitation_ev=78, name="my water"),
             ["--mass-fractions", "H:0.111894,O:0.888106", "--density", "1", "--I", "78",
              "--name", "my water"]),
        ]
        for material, options in cases:
            with self.subTest(options=" ".join(options)):
                theirs = calc_json("range", *options, "-", stdin=ENERGY_LINES)
                self.assert_same(material.range(ENERGIES), column(theirs, "csda_range"))
                provenance = material.provenance
                self.assertIsNone(provenance["sha256"])
                stated = theirs["materials"][0]
                self.assertEqual(provenance["composition"], stated["computed_from"])
                self.assertEqual(provenance["mean_excitation_ev"],
                                 stated["mean_excitation_energy_ev"])
                self.assertEqual(provenance["excitation_source"],
                                 stated["mean_excitation_energy_source"])
                self.assertEqual(provenance["source"], stated["source"])

    def test_data_folders_come_first(self):
        theirs = calc_json("range", "testium", "-", "--data", FIXTURES + "/vorn-data",
                           stdin=ENERGY_LINES)
        testium = vorn.material("testium", data=FIXTURES + "/vorn-data")
        self.assertEqual(testium.provenance["folder"], "given")
        self.assert_same(testium.range(ENERGIES), column(theirs, "csda_range"))
        listed = vorn.materials(data=[FIXTURES + "/vorn-data"])["file"]
        self.assertIn("Testium.ke", listed)
        self.assertNotIn("Testium.ke", vorn.materials()["file"])

    def test_materials_list(self):
        ours = vorn.materials()
        theirs = calc_json("materials")
        self.assertEqual(ours["file"], column(theirs, "file"))
        self.assert_same(ours["density"], column(theirs, "density"))

    def test_format_writes_what_vorn_calc_writes(self):
        ours = json.loads(self.water.report("range", [150, 100]).format("json"))
        theirs = calc_json("range", "water, liquid", "150", "100")
        self.assertEqual(ours["rows"], theirs["rows"])
        self.assertEqual(ours["materials"], theirs["materials"])


class RoundTrip(unittest.TestCase):
    def test_energy_of_range_gives_the_energy_back(self):
        for name in ("water, liquid", "lead", "air"):
            material = vorn.material(name)
            for kind in ("csda", "projected"):
                with self.subTest(material=name, kind=kind):
                    back = material.energy(material.range(ENERGIES, kind=kind), kind=kind)
                    np.testing.assert_allclose(back, ENERGIES, rtol=1e-12, atol=0)


class IonsAsVornCalc(unittest.TestCase):
    """ion= gives the doubles of vorn-calc --ion, energies per nucleon unless told otherwise."""

    @classmethod
    def setUpClass(cls):
        cls.carbon = vorn.material("water, liquid", ion="C")

    def test_values_per_nucleon_and_total(self):
        energies = ENERGIES[ENERGIES < 5000]
        lines = "\n".join(repr(float(e)) + " MeV/u" for e in energies) + "\n"
        stopping = calc_json("stopping", "water, liquid", "-", "--ion", "C", stdin=lines)
        self.assertEqual([c["unit"] for c in stopping["columns"][:2]], ["MeV/u", "MeV"])
        np.testing.assert_array_equal(self.carbon.stopping(energies),
                                      as_floats(column(stopping, "total")))
        straggling = calc_json("straggling", "water, liquid", "-", "--ion", "C", stdin=lines)
        np.testing.assert_array_equal(self.carbon.straggling(energies),
                                      as_floats(column(straggling, "sigma_r")))
        # Total energies: 12 times as many MeV, the same rows (12 E / 12 may differ from E in
        # its last bit); texts carry their unit.
        np.testing.assert_allclose(self.carbon.range(12 * energies, energy_unit="MeV"),
                                   self.carbon.range(energies), rtol=1e-14)
        self.assertEqual(self.carbon.range("1800 MeV"), self.carbon.range(150))
        energy = calc_json("energy", "water, liquid", "16 cm", "--ion", "C")
        self.assertEqual(self.carbon.energy("16 cm"), column(energy, "energy")[0])
        self.assertEqual(self.carbon.energy("16 cm", energy_unit="MeV"),
                         column(energy, "energy_total")[0])

    def test_reports_and_provenance_name_the_projectile(self):
        ours = vorn.slab("200 MeV/u", ["pmma:5cm", "water, liquid:5cm"], ion="12C",
                         energy_spread="1%")
        theirs = calc_json("slab", "200MeV/u", "pmma:5cm", "water, liquid:5cm", "--ion", "12C",
                           "--energy-spread", "1%")
        self.assertEqual(ours.columns, [c["name"] for c in theirs["columns"]])
        np.testing.assert_array_equal(ours["energy_spread"],
                                      as_floats(column(theirs, "energy_spread")))
        self.assertEqual(ours.notes, theirs["notes"])
        self.assertTrue(ours.notes[0].startswith("projectile: 12C (z 6, A 12, nucleus"))
        provenance = self.carbon.provenance
        self.assertEqual((provenance["projectile"], provenance["projectile_mass_number"]),
                         ("12C", 12))
        self.assertTrue(provenance["energy_per_nucleon"])
        self.assertEqual(vorn.material("water, liquid", ion="H").stopping(150),
                         vorn.material("water, liquid").stopping(150))

    def test_refusals(self):
        for call, words in (
                (lambda: self.carbon.stopping("150"), "MeV/u (per nucleon"),
                (lambda: self.carbon.range(150, energy_unit="MeV/nucleon"), "energy_unit"),
                (lambda: vorn.bragg(self.carbon, 150), "no nuclear fragmentation model"),
                (lambda: vorn.material("water, liquid", ion="Xx"), "ion: ")):
            with self.subTest(words=words):
                with self.assertRaises(ValueError) as refused:
                    call()
                self.assertIn(words, str(refused.exception))


class Refusals(unittest.TestCase):
    """The same messages as vorn-calc, as the exception Python code expects."""

    @classmethod
    def setUpClass(cls):
        cls.water = vorn.material("water, liquid")

    def assert_refused_as_calc(self, error_type, call, arguments):
        status, message = calc(*arguments)
        self.assertNotEqual(status, 0)
        with self.assertRaises(error_type) as refused:
            call()
        self.assertEqual(str(refused.exception), message)

    def test_values_outside_a_table(self):
        self.assert_refused_as_calc(ValueError, lambda: self.water.range(2e4),
                                    ["range", "water, liquid", "2e4"])
        self.assert_refused_as_calc(ValueError, lambda: self.water.stopping([1, 150, 1e-4]),
                                    ["stopping", "water, liquid", "1e-4"])
        self.assert_refused_as_calc(ValueError, lambda: self.water.energy(1e9),
                                    ["energy", "water, liquid", "1e9"])
        self.assert_refused_as_calc(ValueError, lambda: vorn.slab(2e4, ["water, liquid:1cm"]),
                                    ["slab", "2e4", "water, liquid:1cm"])

    def test_a_file_that_cannot_be_used(self):
        self.assert_refused_as_calc(
            ValueError, lambda: vorn.material("short", data=FIXTURES + "/broken"),
            ["range", "short", "1", "--data", FIXTURES + "/broken"])

    def test_a_range_column_that_cannot_be_used(self):
        # The material loads and gives its stopping powers and the energies of its other range
        # kind; its ranges and the energies of the broken kind are refused as vorn-calc refuses
        # them, at every call.
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(FIXTURES, "vorn-data", "Testium.ke"), encoding="utf-8") as f:
                lines = f.read().split("\n")
            cells = lines[10].split()
            cells[5] = "0.000E+00"  # the projected range of the table's fourth row
            lines[10] = " ".join(cells)
            with open(os.path.join(folder, "Testium.ke"), "w", encoding="utf-8") as f:
                f.write("\n".join(lines))
            testium = vorn.material("Testium", data=folder)
            self.assertGreater(testium.stopping(1.0), 0)
            theirs = calc_json("energy", "Testium", "1e-3", "--data", folder)
            self.assertEqual(testium.energy(1e-3), column(theirs, "energy")[0])
            for _ in range(2):
                for kind in ("csda", "projected"):
                    self.assert_refused_as_calc(ValueError, lambda: testium.range(1.0, kind=kind),
                                                ["range", "Testium", "1", "--data", folder])
                self.assert_refused_as_calc(
                    ValueError, lambda: testium.energy(1e-3, kind="projected"),
                    ["energy", "Testium", "1e-3", "--projected", "--data", folder])

    def test_unknown_and_ambiguous_materials(self):
        self.assert_refused_as_calc(LookupError, lambda: vorn.material("unobtainium"),
                                    ["range", "unobtainium", "150"])
        with self.assertRaises(LookupError) as refused:
            vorn.material("poly")
        self.assertIn("Polystyrene", str(refused.exception))
        self.assertLess(str(refused.exception).count("\n"), 12)
        with self.assertRaises(LookupError):
            vorn.wet(150, ["pmma:1cm"], water="no such water")

    def test_bad_options_and_compositions(self):
        cases = [
            (lambda: self.water.range(150, unit="furlong"), ValueError),
            (lambda: self.water.range(150, kind="longest"), ValueError),
            (lambda: self.water.stopping(150, unit="cm"), ValueError),
            (lambda: vorn.material(formula="H2Ox", density=1), ValueError),
            (lambda: vorn.material(formula="H2O"), ValueError),
            (lambda: vorn.material("water, liquid", density=-1), ValueError),
            (lambda: vorn.material(formula="H2O", element="H", density=1), ValueError),
            (lambda: vorn.material(), ValueError),
            (lambda: vorn.slab(150, ["water, liquid"]), ValueError),
            (lambda: vorn.slab(150, [("water, liquid", -1)]), ValueError),
            (lambda: vorn.slab(150, []), ValueError),
            (lambda: vorn.bragg("water, liquid", 150, energy_spread="lots"), ValueError),
            (lambda: vorn.bragg("water, liquid", 150, step=0), ValueError),
            (lambda: vorn.bragg("water, liquid", [100, 150]), TypeError),
            (lambda: vorn.bragg(42, 150), TypeError),
            (lambda: vorn.bragg("water, liquid"), ValueError),
            (lambda: vorn.bragg("water, liquid", 150, r80="10 cm"), ValueError),
            (lambda: vorn.bragg("water, liquid", r80="10 cm", r90="10 cm"), ValueError),
            (lambda: vorn.sobp("water, liquid", "15 cm", "10 cm"), ValueError),
            (lambda: vorn.wet(150, ["pmma:1cm"], water=1.0), TypeError),
            (lambda: vorn.slab(150, [("water, liquid", "1 cm", "extra")]), TypeError),
            (lambda: self.water.range("150 furlongs"), ValueError),
            (lambda: self.water.range(["a", "b"]), TypeError),
            (lambda: self.water.table().format("xml"), ValueError),
            (lambda: self.water.table()["no such column"], KeyError),
            (lambda: vorn.materials(data="/nonexistent/vorn-data"), ValueError),
            (lambda: vorn.slab(150, [("water, liquid", None)]), TypeError),
            (lambda: vorn.slab(150, ["water, liquid:1cm"], energy_spread=[1]), TypeError),
            (lambda: self.water.table(rows=[0]), ValueError),
            (lambda: self.water.table(rows=[1, 133]), ValueError),
            (lambda: self.water.straggling(150, z_over_a=2), ValueError),
            (lambda: vorn.bragg("water, liquid", 150, z_over_a=float("nan")), ValueError),
            (lambda: vorn.material(mass_fractions={"H": "a", "O": 0.9}, density=1), TypeError),
            (lambda: vorn.material(mass_fractions={"H": np.nan, "O": 0.9}, density=1), ValueError),
        ]
        for call, error_type in cases:
            with self.subTest(case=call.__code__.co_firstlineno):
                self.assertRaises(error_type, call)

    def test_non_finite_values(self):
        status, message = calc("range", "water, liquid", "nan")
        self.assertEqual(status, 2)
        for given in (float("nan"), [150, np.nan], np.array([[1.0, np.inf]])):
            with self.subTest(given=given):
                with self.assertRaises(ValueError) as refused:
                    self.water.range(given)
                if np.isnan(np.asarray(given, dtype=float)).any():
                    self.assertEqual(str(refused.exception), message)
        self.assert_refused_as_calc(
            ValueError, lambda: vorn.material("pmma", density=float("nan")),
            ["range", "pmma", "--density", "nan", "150"])
        self.assert_refused_as_calc(
            ValueError, lambda: vorn.material(formula="H2O", density=float("nan")),
            ["range", "--formula", "H2O", "--density", "nan", "150"])
        self.assertRaises(ValueError, self.water.range, 10**400)
        self.assertRaises(TypeError, self.water.range, None)
        self.assertRaises(ValueError, vorn.slab, 150, [("water, liquid", float("nan"))])
        self.assertRaises(ValueError, vorn.bragg, "water, liquid", 150, energy_spread=float("inf"))


class Shapes(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.water = vorn.material("water, liquid")

    def test_a_scalar_gives_a_float(self):
        for given in (150, 150.0, np.float32(150), np.array(150.0), "150 MeV", "0.15 GeV"):
            with self.subTest(given=given):
                result = self.water.range(given)
                self.assertIs(type(result), float)
                self.assertEqual(result, self.water.range(150.0))

    def test_arrays_keep_their_shape(self):
        grid = np.linspace(1, 200, 24)
        expected = self.water.range(grid)
        cases = [
            (np.empty(0), (0,)),
            (np.empty((0, 3)), (0, 3)),
            (grid.reshape(4, 6), (4, 6)),
            (grid.reshape(2, 3, 4), (2, 3, 4)),
            (np.asfortranarray(grid.reshape(4, 6)), (4, 6)),
            (grid.tolist(), (24,)),
            (grid.astype(np.float32), (24,)),
            (np.arange(1, 25), (24,)),
        ]
        for given, shape in cases:
            with self.subTest(shape=shape, given_type=type(given).__name__):
                result = self.water.range(given)
                self.assertEqual(result.shape, shape)
                self.assertEqual(result.dtype, np.float64)
                if result.size == 24:
                    np.testing.assert_allclose(
                        result.ravel(), self.water.range(np.asarray(given, dtype=float).ravel()),
                        rtol=0)

    def test_non_contiguous_views(self):
        grid = np.linspace(1, 200, 60).reshape(6, 10)
        for view in (grid[::2, 1::3], grid.T, grid[:, 5], grid[::-1]):
            with self.subTest(strides=view.strides):
                np.testing.assert_array_equal(self.water.range(view),
                                              self.water.range(np.ascontiguousarray(view)))

    def test_more_values_than_one_report_keeps_in_memory(self):
        energies = np.linspace(1, 250, 200_003)
        result = self.water.range(energies)
        np.testing.assert_array_equal(result[-3:], self.water.range(energies[-3:]))
        np.testing.assert_array_equal(result[:3], self.water.range(energies[:3]))


class Results(unittest.TestCase):
    def test_provenance_of_a_bundled_table(self):
        water = vorn.material("water, liquid")
        provenance = water.provenance
        self.assertEqual(provenance["material"], "Water, Liquid")
        self.assertEqual(provenance["file"], "Water, Liquid.kem")
        self.assertEqual(len(provenance["sha256"]), 64)
        self.assertEqual(provenance["folder"], "bundled")
        self.assertEqual(provenance["version"], vorn.__version__)
        self.assertIn("ICRU Report 49", provenance["source"])
        self.assertEqual(vorn.material("water, liquid", density=0.5).density, 0.5)

    def test_dict_and_dataframe(self):
        curve = vorn.bragg("water, liquid", 100)
        columns = curve.to_dict()
        self.assertEqual(list(columns), curve.columns)
        self.assertEqual(curve.units["depth"], "cm")
        self.assertEqual(curve.figure_units["r80"], "cm")
        self.assertGreater(curve.figures["r80"], curve.figures["peak_depth"])
        try:
            import pandas  # noqa: F401 (optional)
        except ImportError:
            self.assertRaises(ImportError, curve.to_dataframe)
        else:
            frame = curve.to_dataframe()
            self.assertEqual(list(frame.columns), curve.columns)
            self.assertEqual(frame.attrs["figures"], curve.figures)

    def test_mass_fractions_off_by_more_than_1e_4_are_normalised_with_a_warning(self):
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            vorn.material(mass_fractions="H:0.2,O:0.9", density=1)
        self.assertEqual(len(caught), 1)
        self.assertIn("normalised", str(caught[0].message))

    def test_every_function_says_what_it_does(self):
        for thing in (vorn, vorn.material, vorn.materials, vorn.slab, vorn.wet, vorn.bragg,
                      vorn.let, vorn.sobp, vorn.units, vorn.Material.stopping, vorn.Material.range,
                      vorn.Material.energy, vorn.Material.straggling, vorn.Material.table,
                      vorn.Material.report, vorn.Result.to_dataframe, vorn.Result.format):
            with self.subTest(thing=getattr(thing, "__name__", thing)):
                self.assertGreater(len((thing.__doc__ or "").strip()), 40)


class Threads(unittest.TestCase):
    def test_concurrent_calls_give_the_serial_answers(self):
        materials = [vorn.material(name) for name in ("water, liquid", "lead", "pmma", "air")]
        energies = np.linspace(0.5, 300, 100_000)
        expected = [m.range(energies) for m in materials]
        results = {}
        errors = []

        def work(index):
            try:
                m = materials[index % len(materials)]
                for _ in range(5):
                    r = m.range(energies)
                    back = m.energy(r)
                    results[index] = (r, back)
                    vorn.material("water, liquid")  # resolving while others compute
                    m.report("range", [150, 200])
                    with self.assertRaises(ValueError):
                        m.range(-1)
            except Exception as error:  # noqa: BLE001 (reported below)
                errors.append(error)

        threads = [threading.Thread(target=work, args=(i,)) for i in range(8)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        self.assertEqual(errors, [])
        for index, (r, back) in results.items():
            np.testing.assert_array_equal(r, expected[index % len(materials)])
            np.testing.assert_allclose(back, energies, rtol=1e-12)


if __name__ == "__main__":
    unittest.main()
