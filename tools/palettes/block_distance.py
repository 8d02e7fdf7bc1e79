#!/usr/bin/env python3
"""How far an 8-bit picture lies from the 16-bit picture of the same frame.

Both pictures are cut into a 20 x 15 grid of blocks; each block's mean
colour is taken, and the figure is the mean Euclidean RGB distance between
matching blocks.

  block_distance.py A.ppm B.ppm          the distance of two grabs
  block_distance.py races TREE OUT       the race cases: courses 1-5 in clear,
                                         rain and snow (course 5: its one
                                         weather) at the four times of day,
                                         run by racerun at 8 and 16 bits
  block_distance.py screens TREE OUT     the title, the mode menu and the
                                         options screen, grabbed by the game

TREE is a data tree that mkdata wrote (it is copied, not changed); OUT a
folder for the grabs. RACERUN and GAME name the programs (default: racerun
and tarvex beside this script's build folder, build-test/).
"""
import math
import os
import shutil
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
BUILD = os.path.join(HERE, '..', '..', 'build-test')


def read_ppm(path):
    with open(path, 'rb') as f:
        data = f.read()
    fields = []
    at = 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b'#':
            while data[at:at + 1] not in (b'\n', b''):
                at += 1
            continue
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    at += 1
    assert fields[0] == b'P6', path
    w, h = int(fields[1]), int(fields[2])
    return w, h, data[at:at + 3 * w * h]


def block_means(picture, cols=20, rows=15):
    w, h, px = picture
    means = []
    for by in range(rows):
        y0, y1 = by * h // rows, (by + 1) * h // rows
        for bx in range(cols):
            x0, x1 = bx * w // cols, (bx + 1) * w // cols
            s = [0, 0, 0]
            for y in range(y0, y1):
                row = px[3 * (y * w + x0):3 * (y * w + x1)]
                s[0] += sum(row[0::3])
                s[1] += sum(row[1::3])
                s[2] += sum(row[2::3])
            n = (y1 - y0) * (x1 - x0)
            means.append([c / n for c in s])
    return means


def distance(a_path, b_path):
    a, b = read_ppm(a_path), read_ppm(b_path)
    assert a[0] == b[0] and a[1] == b[1], (a_path, b_path)
    ma, mb = block_means(a), block_means(b)
    return sum(math.dist(p, q) for p, q in zip(ma, mb)) / len(ma)


def copy_tree(tree, out, name):
    folder = os.path.join(out, name)
    if not os.path.isdir(folder):
        shutil.copytree(tree, folder, symlinks=True)
    return folder


def races(tree, out):
    racerun = os.path.abspath(os.environ.get('RACERUN', os.path.join(BUILD, 'racerun')))
    folder = copy_tree(tree, out, 'tree')
    frame = 90
    rows = []
    for course in range(1, 6):
        for weather in ((0,) if course == 5 else (0, 1, 2)):
            figures = []
            for time in range(4):
                grabs = {}
                for depth in (8, 16):
                    where = os.path.abspath(os.path.join(out, f'c{course}w{weather}t{time}d{depth}'))
                    shutil.rmtree(where, ignore_errors=True)
                    subprocess.run([racerun, '--course', str(course), '--chars', '0,1,2,3,4', '--racers', '5',
                                    '--players', '1', '--frames', str(frame + 1), '--follow', '--weather',
                                    str(weather), '--time', str(time), '--soft', str(depth), '--grab', where,
                                    '--grab-every', str(frame)], cwd=folder, check=True,
                                   stdout=subprocess.DEVNULL)
                    grabs[depth] = os.path.join(where, f'frame{frame}.ppm')
                figures.append(distance(grabs[8], grabs[16]))
            rows.append((course, weather, figures))
            print(f'course {course} weather {weather}: ' + '  '.join(f'{f:5.1f}' for f in figures), flush=True)
    return rows


SCREENS = ['title', 'modeselect', 'options']
SCRIPT = ('SwitchDriverScreen+30 press Up\nSwitchDriverScreen+40 press Space\n'
          'TitleScreen+40 grab title\nTitleScreen+60 press Return\n'
          'ModeSelectScreen+30 grab modeselect\n'
          'TitleScreen+160 press Right\nTitleScreen+190 press Right\n'
          'TitleScreen+220 press Right\nTitleScreen+250 press Right\n'
          'TitleScreen+280 press Space\nOptionsScreen+40 grab options\nOptionsScreen+50 quit\n')


def screens(tree, out):
    game = os.path.abspath(os.environ.get('GAME', os.path.join(BUILD, 'tarvex')))
    env = dict(os.environ, SDL_VIDEODRIVER='offscreen', TARVEX_CLOCK='frames')
    grabs = {}
    for depth in (8, 16):
        folder = copy_tree(tree, out, f'screens{depth}')
        script = os.path.join(folder, 'script')
        settings = os.path.join(folder, 'tarvex.inf')
        # The first words of the settings file (the game takes its defaults
        # for the rest): a software screen of 640 x 480 at this depth.
        words = [1, 1, 0, 1, 1, 1, 0, 640 << 16 | 480, 640 << 16 | 480, 640 << 16 | 480, depth]
        data = b''.join(struct.pack('<I', w) for w in words)
        open(settings, 'wb').write(data)
        with open(script, 'w') as f:
            f.write(SCRIPT)
        for s in SCREENS:
            if os.path.exists(os.path.join(folder, s + '.ppm')):
                os.remove(os.path.join(folder, s + '.ppm'))
        # The game runs in the folder its program is in.
        shutil.copy(game, os.path.join(folder, 'tarvex'))
        subprocess.run([os.path.join(folder, 'tarvex')], cwd=folder, env=dict(env, TARVEX_INPUT_SCRIPT=script),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        grabs[depth] = folder
    figures = []
    for s in SCREENS:
        f = distance(os.path.join(grabs[8], s + '.ppm'), os.path.join(grabs[16], s + '.ppm'))
        figures.append(f)
        print(f'{s}: {f:5.1f}', flush=True)
    return figures


def main(argv):
    if len(argv) == 3 and argv[1] not in ('races', 'screens'):
        print(f'{distance(argv[1], argv[2]):.2f}')
    elif len(argv) == 4 and argv[1] == 'races':
        races(argv[2], argv[3])
    elif len(argv) == 4 and argv[1] == 'screens':
        screens(argv[2], argv[3])
    else:
        print(__doc__)
        return 2
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
