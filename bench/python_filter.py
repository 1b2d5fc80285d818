import sys
for line in sys.stdin:
    sys.stdout.write('"%25.17E"\n' % float(line.split()[1]))
