#!/usr/bin/env python3
"""The layer check itself: it passes on the sources, and an include planted against the rules
makes it fail, naming the file, the line and the include."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHECK = os.path.join(ROOT, "scripts", "check-layers.py")
RULES = os.path.join(ROOT, "docs", "layers.rules")


def run(src, rules=RULES):
    return subprocess.run([sys.executable, CHECK, "--src", src, "--rules", rules], capture_output=True, text=True)


class LayerCheck(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="tiltyard-layers-")
        self.src = os.path.join(self.tmp, "src")
        shutil.copytree(os.path.join(ROOT, "src"), self.src,
                        ignore=shutil.ignore_patterns("*.png", "*.ogg", "*.wav", "page"))

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def plant(self, relative, include):
        path = os.path.join(self.src, relative)
        with open(path, encoding="utf-8") as f:
            lines = f.read().split("\n")
        lines.insert(1, f"#include {include}" if include.startswith("<") else f'#include "{include}"')
        with open(path, "w", encoding="utf-8") as f:
            f.write("\n".join(lines))
        return path

    def test_the_sources_keep_to_the_rules(self):
        result = run(self.src)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_a_planted_include_fails_with_the_file_and_the_include(self):
        cases = [
            ("engine/Scene.cpp", "arena/Scores.h", "engine may not use arena"),
            ("arena/Scores.cpp", "hud/IndicatorPanel.h", "arena may not use hud"),
            ("effects/ScoresFly.cpp", "arena/EnemyMain.h", "effects may not use arena"),
            ("app/Report.cpp", "arena/EnemysList.h", "app may not use arena"),
            ("render/Renderer.cpp", "engine/Scene.h", "render may not use engine"),
            ("content/GameContent.h", "arena/Scores.h", "content headers may not use arena"),
            ("arena/Scores.cpp", "../hud/IndicatorPanel.h", "arena may not use hud"),
            # Normalised before it is judged: the path's first folder is not the one it reaches.
            ("engine/Scene.cpp", "engine/../arena/Scores.h", "engine may not use arena"),
            ("app/Report.cpp", "content/../arena/Scores.h", "app may not use arena"),
            ("engine/Scene.cpp", "engine/./../arena/Scores.h", "engine may not use arena"),
            # Angle includes of a src/ folder are judged too.
            ("app/Report.cpp", "<arena/Scores.h>", "app may not use arena"),
            ("effects/ScoresFly.cpp", "<arena/../hud/IndicatorPanel.h>", "effects may not use hud"),
            # So are relative angle includes, whichever folder the compiler finds them through.
            ("arena/Scores.cpp", "<../hud/hud/PausePanel.h>", "'..' may not leave the folder it starts in"),
            ("arena/Scores.cpp", "<../hud/IndicatorPanel.h>", "arena may not use hud"),
            # A ".." leaving its folder is refused even where the arrow itself is allowed.
            ("hud/IndicatorPanel.cpp", "arena/../engine/Scene.h", "'..' may not leave the folder it starts in"),
            ("content/GameContent.cpp", "../content/GameContent.h", "'..' may not leave the folder it starts in"),
            ("arena/Scores.cpp", "arena/../arena/EnemyMain.h", "'..' may not leave the folder it starts in"),
        ]
        for relative, include, rule in cases:
            with self.subTest(file=relative, include=include):
                path = self.plant(relative, include)
                try:
                    result = run(self.src)
                    self.assertEqual(result.returncode, 1, result.stdout)
                    shown = include if include.startswith("<") else f'"{include}"'
                    self.assertIn(f"{path}:2: includes {shown}: {rule}", result.stdout)
                finally:
                    shutil.copyfile(os.path.join(ROOT, "src", relative), path)

    def test_includes_that_stay_inside_their_folder_or_name_no_src_folder_pass(self):
        for relative, include in [
            ("app/Report.cpp", "<nlohmann/json.hpp>"),
            ("hud/IndicatorPanel.cpp", "<arena/Scores.h>"),
            ("engine/Scene.cpp", "engine/physics/../Scene.h"),
        ]:
            with self.subTest(file=relative, include=include):
                path = self.plant(relative, include)
                try:
                    result = run(self.src)
                    self.assertEqual(result.returncode, 0, result.stdout)
                finally:
                    shutil.copyfile(os.path.join(ROOT, "src", relative), path)

    def test_a_folder_without_a_rule_is_reported(self):
        os.makedirs(os.path.join(self.src, "netcode"))
        result = run(self.src)
        self.assertEqual(result.returncode, 1)
        self.assertIn("netcode: a folder no rule", result.stdout)

    def test_a_broken_rules_file_is_one_line_and_exit_2(self):
        rules = os.path.join(self.tmp, "bad.rules")
        with open(rules, "w", encoding="utf-8") as f:
            f.write("core:\narena: warp\n")
        result = run(self.src, rules)
        self.assertEqual(result.returncode, 2)
        self.assertIn("warp", result.stderr)


if __name__ == "__main__":
    unittest.main()
