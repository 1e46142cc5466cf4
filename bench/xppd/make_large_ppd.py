#!/usr/bin/env python3
"""Writes the large PPD the constraint benchmark uses: 320 options in 8 groups and 3000
UIConstraints lines, a quarter in each of the four forms. Deterministic (fixed seed).

Usage: make_large_ppd.py OUTPUT [OPTIONS]. With OPTIONS (the dialog benchmark's larger queues)
the constraints grow in proportion, 75 for every 8 options."""
import random
import sys

GROUPS = 8

def main(path, OPTIONS=320):
    CONSTRAINTS = OPTIONS * 75 // 8
    rng = random.Random(20261216)
    out = []
    w = out.append
    w('*PPD-Adobe: "4.3"\n')
    w('*% Large printer description for the constraint benchmark.\n')
    w('*% Last Edit Date: 2026/12/16 12:00:00\n')
    for line in ['*FormatVersion: "4.3"', '*FileVersion: "1.0"', '*LanguageVersion: English',
                 '*LanguageEncoding: ISOLatin1', '*PCFileName: "VQLARGE.PPD"',
                 '*Manufacturer: "VQ"', '*Product: "(VQ Large Test)"',
                 '*ModelName: "VQ Large Test"', '*ShortNickName: "VQ Large Test"',
                 '*NickName: "VQ Large Test"', '*PSVersion: "(3010.000) 0"',
                 '*LanguageLevel: "3"', '*ColorDevice: True', '*DefaultColorSpace: RGB',
                 '*FileSystem: False', '*Throughput: "60"', '*LandscapeOrientation: Plus90',
                 '*TTRasterizer: Type42', '*cupsFilter: "application/vnd.cups-pdf 0 -"',
                 '*VQXFeaturesSettings: "Default02"']:
        w(line + '\n')
    options = []
    for i in range(OPTIONS):
        # Defaults are "not set" choices, so the defaults never conflict.
        first = ['None', 'Off', 'False'][i % 3]
        count = 3 + i % 4
        choices = [first] + ['C%d' % k for k in range(1, count)]
        if i % 5 == 0 and first != 'False':
            choices[-1] = 'False'
        options.append(('VQOpt%03d' % i, choices))
    per_group = OPTIONS // GROUPS
    w('\n*OpenGroup: General/General\n')
    w('*OpenUI *PageSize/Page Size: PickOne\n*OrderDependency: 10 AnySetup *PageSize\n')
    w('*DefaultPageSize: A4\n*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"\n')
    w('*CloseUI: *PageSize\n')
    w('*OpenUI *PageRegion/Page Region: PickOne\n*OrderDependency: 10 AnySetup *PageRegion\n')
    w('*DefaultPageRegion: A4\n*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"\n')
    w('*CloseUI: *PageRegion\n')
    w('*DefaultImageableArea: A4\n*ImageableArea A4/A4: "12 12 583 830"\n')
    w('*DefaultPaperDimension: A4\n*PaperDimension A4/A4: "595 842"\n')
    w('*CloseGroup: General\n')
    for g in range(GROUPS):
        w('\n*OpenGroup: Group%d/Group %d\n' % (g, g))
        for name, choices in options[g * per_group:(g + 1) * per_group]:
            w('*OpenUI *%s/%s: PickOne\n' % (name, name))
            w('*OrderDependency: 50 AnySetup *%s\n' % name)
            w('*Default%s: %s\n' % (name, choices[0]))
            for c in choices:
                w('*%s %s/%s: ""\n' % (name, c, c))
            w('*CloseUI: *%s\n' % name)
        w('*CloseGroup: Group%d\n' % g)
    w('\n')
    for n in range(CONSTRAINTS):
        a, b = rng.sample(range(OPTIONS), 2)
        (o1, c1s), (o2, c2s) = options[a], options[b]
        c1 = rng.choice(c1s[1:])
        c2 = rng.choice(c2s[1:])
        form = n % 4
        if form == 0:
            w('*UIConstraints: *%s %s *%s %s\n' % (o1, c1, o2, c2))
        elif form == 1:
            w('*UIConstraints: *%s %s *%s\n' % (o1, c1, o2))
        elif form == 2:
            w('*UIConstraints: *%s *%s %s\n' % (o1, o2, c2))
        else:
            w('*UIConstraints: *%s *%s\n' % (o1, o2))
    with open(path, 'w') as f:
        f.write(''.join(out))

if __name__ == '__main__':
    main(sys.argv[1], *(int(a) for a in sys.argv[2:3]))
