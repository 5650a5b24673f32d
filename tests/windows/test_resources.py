# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The zip's earthguard.exe read back: its version resource (product,
description, version, company, copyright) and its one application manifest
(per-monitor DPI awareness, no elevation, Windows 10 and 11)."""
import os
import re
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ET
import zipfile

import winehelper

WINDRES = "x86_64-w64-mingw32-windres"
ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
COMPATIBILITY = "{urn:schemas-microsoft-com:compatibility.v1}"
WINDOWS_10_AND_11 = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"


def project_version():
    with open(os.path.join(winehelper.TOP, "CMakeLists.txt")) as f:
        return re.search(r"project\(earthguard VERSION (\d+\.\d+\.\d+)", f.read()).group(1)


class ExecutableResources(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        with zipfile.ZipFile(winehelper.the_zip()) as z:
            name = next(n for n in z.namelist() if n.endswith("/earthguard.exe") or n == "earthguard.exe")
            cls.exe = z.extract(name, cls.tmp.name)
        cls.resources = subprocess.run([WINDRES, "-i", cls.exe, "-O", "rc"], check=True, capture_output=True,
                                       text=True, errors="replace").stdout
        with open(cls.exe, "rb") as f:
            data = f.read()
        start = data.find(b"<?xml")
        end = data.find(b"</assembly>", start)
        cls.manifest = ET.fromstring(data[start:end + len(b"</assembly>")]) if start >= 0 and end > 0 else None

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_version_resource_names_the_game_its_version_and_its_authors(self):
        version = project_version()
        numbers = ", ".join(version.split(".")) + ", 0"
        self.assertIn("FILEVERSION " + numbers, self.resources)
        expected = {"ProductName": "Earthguard", "FileVersion": version, "ProductVersion": version,
                    "CompanyName": "The Earthguard developers", "OriginalFilename": "earthguard.exe"}
        values = dict(re.findall(r'VALUE "(\w+)", "([^"]*)"', self.resources))
        for key, value in expected.items():
            self.assertEqual(values.get(key), value, key)
        self.assertIn("The Earthguard developers", values.get("LegalCopyright", ""))
        self.assertIn("Earthguard", values.get("FileDescription", ""))

    def test_one_manifest_per_monitor_dpi_aware_as_invoker_for_windows_10_and_11(self):
        self.assertEqual(self.resources.count("/* RT_MANIFEST */"), 1, "not exactly one manifest")
        self.assertIsNotNone(self.manifest, "no manifest text in the executable")
        self.assertEqual(self.manifest.tag, ASM_V1 + "assembly")
        level = self.manifest.find(".//" + ASM_V3 + "requestedExecutionLevel")
        self.assertEqual(level.get("level"), "asInvoker")
        self.assertIn(WINDOWS_10_AND_11, [os_.get("Id") for os_ in self.manifest.iter(COMPATIBILITY + "supportedOS")])
        settings = {child.tag.split("}")[1]: child.text for child in
                    self.manifest.find(".//" + ASM_V3 + "windowsSettings")}
        self.assertEqual(settings.get("dpiAware"), "true/pm")
        self.assertEqual(settings.get("dpiAwareness", "").split(",")[0].strip(), "PerMonitorV2")


if __name__ == "__main__":
    unittest.main()
