#pragma once
// The golden trace of EnemySetupTrace.EveryKindStartsAsItsTraceHolds, taken from the program as
// it stands: kind (hex).variant and difficulty, the hp of draws 0-15 (count x value, in draw
// order), then what the set-up copied; the grab tables' offsets on the difficulty-0 line.
inline constexpr const char* kEnemySetupTraces =
    R"(0.0 d0: hp 8x230 8x250 scale 1 rows 3/2 fade 4/130 hit 3 radius 130 joint 0 grab 9/22 flags 84 attack 70 A=(23,7,14,1)(25,7,-8,1)(14,7,-20,1)(-15,7,-18,1)(-25,7,5,1)(0,7,20,1) B=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) C=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) D=(0,0,0,1)(0,0,0,1)
0.0 d1: hp 8x380 8x400 scale 1 rows 3/2 fade 4/130 hit 2 radius 130 joint 0 grab 9/22 flags 84 attack 110
0.0 d2: hp 8x450 8x500 scale 1 rows 3/2 fade 4/130 hit 1 radius 130 joint 0 grab 9/22 flags 84 attack 155
0.0 d3: hp 8x550 8x580 scale 1 rows 3/2 fade 4/130 hit 1 radius 130 joint 0 grab 9/22 flags 84 attack 190
1.0 d0: hp 8x360 4x400 4x420 scale 1 rows 1/0 fade 4/130 hit 4 radius 100 joint 0 grab 11/23 flags 4 attack 70 A=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) B=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) C=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) D=(0,0,0,1)(0,0,0,1)
1.0 d1: hp 8x420 4x440 4x480 scale 1 rows 1/0 fade 4/130 hit 3 radius 100 joint 0 grab 11/23 flags 4 attack 110
1.0 d2: hp 8x540 8x580 scale 1 rows 1/0 fade 4/130 hit 2 radius 100 joint 0 grab 11/23 flags 4 attack 155
1.0 d3: hp 16x580 scale 1 rows 1/0 fade 4/130 hit 1 radius 100 joint 0 grab 11/23 flags 4 attack 190
2.0 d0: hp 8x300 6x340 2x360 scale 1 rows 2/1 fade 4/120 hit 6 radius 100 joint 0 grab 11/24 flags 4 attack 70 A=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) B=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) C=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) D=(0,0,0,1)(0,0,0,1)
2.0 d1: hp 12x320 4x360 scale 1 rows 2/1 fade 4/120 hit 4 radius 100 joint 0 grab 11/24 flags 4 attack 110
2.0 d2: hp 8x440 6x480 2x520 scale 1 rows 2/1 fade 4/120 hit 3 radius 100 joint 0 grab 11/24 flags 4 attack 155
2.0 d3: hp 2x480 6x540 8x580 scale 1 rows 2/1 fade 4/120 hit 2 radius 100 joint 0 grab 11/24 flags 4 attack 190
3.0 d0: hp 8x850 8x950 scale 1 rows 3/2 fade 4/140 hit 3 radius 140 joint 0 grab 9/20 flags 8088 attack 70 A=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) B=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) C=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) D=(0,0,0,1)(0,0,0,1)
3.0 d1: hp 8x900 8x1000 scale 1 rows 3/2 fade 4/140 hit 2 radius 140 joint 0 grab 9/20 flags 8088 attack 110
3.0 d2: hp 8x1100 8x1200 scale 1 rows 3/2 fade 4/140 hit 1 radius 140 joint 0 grab 9/20 flags 8088 attack 155
3.0 d3: hp 16x1280 scale 1 rows 3/2 fade 4/140 hit 1 radius 140 joint 0 grab 9/20 flags 8088 attack 190
4.0 d0: hp 8x360 4x400 4x420 scale 1 rows 1/0 fade 4/140 hit 4 radius 100 joint 0 grab 9/20 flags 4 attack 70 A=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) B=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) C=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) D=(0,0,0,1)(0,0,0,1)
4.0 d1: hp 6x370 10x420 scale 1 rows 1/0 fade 4/140 hit 3 radius 100 joint 0 grab 9/20 flags 4 attack 110
4.0 d2: hp 8x480 8x530 scale 1 rows 1/0 fade 4/140 hit 2 radius 100 joint 0 grab 9/20 flags 4 attack 155
4.0 d3: hp 16x580 scale 1 rows 1/0 fade 4/140 hit 1 radius 100 joint 0 grab 9/20 flags 4 attack 190
5.0 d0: hp 12x300 4x340 scale 1 rows 2/1 fade 4/120 hit 6 radius 100 joint 0 grab 11/10 flags 4 attack 70 A=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) B=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) C=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) D=(0,0,0,1)(0,0,0,1)
5.0 d1: hp 12x320 4x360 scale 1 rows 2/1 fade 4/120 hit 4 radius 100 joint 0 grab 11/10 flags 4 attack 110
5.0 d2: hp 8x440 8x480 scale 1 rows 2/1 fade 4/120 hit 3 radius 100 joint 0 grab 11/10 flags 4 attack 155
5.0 d3: hp 8x540 8x580 scale 1 rows 2/1 fade 4/120 hit 2 radius 100 joint 0 grab 11/10 flags 4 attack 190
6.0 d0: hp 16x1180 scale 1 rows 3/3 fade 5/210 hit 3 radius 200 joint 0 grab 9/17 flags 88 attack 70 A=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) B=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) C=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) D=(0,0,0,1)(0,0,0,1)
6.0 d1: hp 16x1480 scale 1 rows 3/3 fade 5/210 hit 2 radius 200 joint 0 grab 9/17 flags 88 attack 110
6.0 d2: hp 16x1800 scale 1 rows 3/3 fade 5/210 hit 1 radius 200 joint 0 grab 9/17 flags 88 attack 155
6.0 d3: hp 16x2000 scale 1 rows 3/3 fade 5/210 hit 1 radius 200 joint 0 grab 9/17 flags 88 attack 190
7.0 d0: hp 8x300 6x340 2x360 scale 1 rows 2/1 fade 4/120 hit 6 radius 100 joint 0 grab 11/24 flags 4 attack 70 A=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) B=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) C=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) D=(0,0,0,1)(0,0,0,1)
7.0 d1: hp 12x320 4x360 scale 1 rows 2/1 fade 4/120 hit 4 radius 100 joint 0 grab 11/24 flags 4 attack 110
7.0 d2: hp 8x440 6x480 2x520 scale 1 rows 2/1 fade 4/120 hit 3 radius 100 joint 0 grab 11/24 flags 4 attack 155
7.0 d3: hp 2x480 6x540 8x580 scale 1 rows 2/1 fade 4/120 hit 2 radius 100 joint 0 grab 11/24 flags 4 attack 190
8.0 d0: hp 16x580 scale 1 rows 2/1 fade 5/240 hit 4 radius 120 joint 1 grab 8/11 flags 4 attack 70 A=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) B=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) C=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) D=(0,0,0,1)(0,0,0,1)
8.0 d1: hp 8x680 8x720 scale 1 rows 2/1 fade 5/240 hit 3 radius 120 joint 1 grab 8/11 flags 4 attack 110
8.0 d2: hp 8x720 8x780 scale 1 rows 2/1 fade 5/240 hit 2 radius 120 joint 1 grab 8/11 flags 4 attack 155
8.0 d3: hp 8x820 8x880 scale 1 rows 2/1 fade 5/240 hit 1 radius 120 joint 1 grab 8/11 flags 4 attack 190
9.0 d0: hp 16x50 scale 1 rows 0/0 fade 4/100 hit 6 radius 50 joint 0 grab 0/0 flags 8810 attack 70
9.0 d1: hp 16x50 scale 1 rows 0/0 fade 4/100 hit 4 radius 50 joint 0 grab 0/0 flags 8810 attack 110
9.0 d2: hp 16x100 scale 1 rows 0/0 fade 4/100 hit 3 radius 50 joint 0 grab 0/0 flags 8810 attack 155
9.0 d3: hp 16x100 scale 1 rows 0/0 fade 4/100 hit 2 radius 50 joint 0 grab 0/0 flags 8810 attack 190
a.0 d0: hp 8x230 8x250 scale 1 rows 3/3 fade 4/160 hit 2 radius 150 joint 0 grab 9/20 flags 41 attack 70 A=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) B=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) C=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) D=(0,0,0,1)(0,0,0,1)
a.0 d1: hp 8x380 8x400 scale 1 rows 3/3 fade 4/160 hit 1 radius 150 joint 0 grab 9/20 flags 41 attack 110
a.0 d2: hp 8x450 8x500 scale 1 rows 3/3 fade 4/160 hit 1 radius 150 joint 0 grab 9/20 flags 41 attack 155
a.0 d3: hp 8x550 8x580 scale 1 rows 3/3 fade 4/160 hit 1 radius 150 joint 0 grab 9/20 flags 41 attack 190
b.0 d0: hp 16x980 scale 1 rows 3/3 fade 5/180 hit 3 radius 250 joint 0 grab 9/20 flags 88 attack 70 A=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) B=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) C=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) D=(0,0,0,1)(0,0,0,1)
b.0 d1: hp 16x1200 scale 1 rows 3/3 fade 5/180 hit 2 radius 250 joint 0 grab 9/20 flags 88 attack 110
b.0 d2: hp 16x1500 scale 1 rows 3/3 fade 5/180 hit 1 radius 250 joint 0 grab 9/20 flags 88 attack 155
b.0 d3: hp 16x1500 scale 1 rows 3/3 fade 5/180 hit 1 radius 250 joint 0 grab 9/20 flags 88 attack 190
c.0 d0: hp 16x180 scale 1 rows 1/5 fade 8/150 hit 4 radius 100 joint 0 grab 9/12 flags 9030 attack 70 C=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) D=(0,0,0,1)(0,0,0,1)
c.0 d1: hp 16x220 scale 1 rows 1/5 fade 8/150 hit 3 radius 100 joint 0 grab 9/12 flags 9030 attack 110
c.0 d2: hp 16x280 scale 1 rows 1/5 fade 8/150 hit 2 radius 100 joint 0 grab 9/12 flags 9030 attack 155
c.0 d3: hp 16x320 scale 1 rows 1/5 fade 8/150 hit 1 radius 100 joint 0 grab 9/12 flags 9030 attack 190
d.0 d0: hp 8x230 8x250 scale 1 rows 4/4 fade 6/350 hit 2 radius 300 joint 0 grab 28/28 flags a011 attack 70 C=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) D=(0,0,0,1)(0,0,0,1)
d.0 d1: hp 8x380 8x400 scale 1 rows 4/4 fade 6/350 hit 1 radius 300 joint 0 grab 28/28 flags a011 attack 110
d.0 d2: hp 8x450 8x500 scale 1 rows 4/4 fade 6/350 hit 1 radius 300 joint 0 grab 28/28 flags a011 attack 155
d.0 d3: hp 8x550 8x580 scale 1 rows 4/4 fade 6/350 hit 1 radius 300 joint 0 grab 28/28 flags a011 attack 190
e.0 d0: hp 16x480 scale 1 rows 2/5 fade 4/100 hit 3 radius 100 joint 0 grab 6/24 flags 1030 attack 70 C=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) D=(0,0,0,1)(0,0,0,1)
e.0 d1: hp 16x640 scale 1 rows 2/5 fade 4/100 hit 2 radius 100 joint 0 grab 6/24 flags 1030 attack 110
e.0 d2: hp 16x720 scale 1 rows 2/5 fade 4/100 hit 1 radius 100 joint 0 grab 6/24 flags 1030 attack 155
e.0 d3: hp 16x720 scale 1 rows 2/5 fade 4/100 hit 1 radius 100 joint 0 grab 6/24 flags 1030 attack 190
f.0 d0: hp 4x640 8x580 4x640 scale 1 rows 3/4 fade 5/190 hit 4 radius 180 joint 6 grab 0/0 flags 10 attack 70
f.0 d1: hp 4x680 2x750 4x800 2x750 4x680 scale 1 rows 3/4 fade 5/190 hit 3 radius 180 joint 6 grab 0/0 flags 10 attack 110
f.0 d2: hp 4x850 8x950 4x850 scale 1 rows 3/4 fade 5/190 hit 2 radius 180 joint 6 grab 0/0 flags 10 attack 155
f.0 d3: hp 8x1000 8x1050 scale 1 rows 3/4 fade 5/190 hit 1 radius 180 joint 6 grab 0/0 flags 10 attack 190
10.0 d0: hp 16x980 scale 1 rows 3/3 fade 5/180 hit 3 radius 250 joint 0 grab 9/20 flags 88 attack 70 A=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) B=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) C=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) D=(0,0,0,1)(0,0,0,1)
10.0 d1: hp 16x1200 scale 1 rows 3/3 fade 5/180 hit 2 radius 250 joint 0 grab 9/20 flags 88 attack 110
10.0 d2: hp 16x1500 scale 1 rows 3/3 fade 5/180 hit 1 radius 250 joint 0 grab 9/20 flags 88 attack 155
10.0 d3: hp 16x1500 scale 1 rows 3/3 fade 5/180 hit 1 radius 250 joint 0 grab 9/20 flags 88 attack 190
11.0 d0: hp 16x60 scale 1 rows 1/5 fade 8/50 hit 4 radius 100 joint 0 grab 0/0 flags 19030 attack 70 C=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) D=(0,0,0,1)(0,0,0,1)
11.0 d1: hp 16x130 scale 1 rows 1/5 fade 8/50 hit 3 radius 100 joint 0 grab 0/0 flags 19030 attack 110
11.0 d2: hp 16x200 scale 1 rows 1/5 fade 8/50 hit 2 radius 100 joint 0 grab 0/0 flags 19030 attack 155
11.0 d3: hp 16x270 scale 1 rows 1/5 fade 8/50 hit 1 radius 100 joint 0 grab 0/0 flags 19030 attack 190
12.0 d0: hp 16x60 scale 1 rows 1/5 fade 8/50 hit 4 radius 100 joint 0 grab 0/0 flags 8010 attack 70 C=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) D=(0,0,0,1)(0,0,0,1)
12.0 d1: hp 16x130 scale 1 rows 1/5 fade 8/50 hit 3 radius 100 joint 0 grab 0/0 flags 8010 attack 110
12.0 d2: hp 16x200 scale 1 rows 1/5 fade 8/50 hit 2 radius 100 joint 0 grab 0/0 flags 8010 attack 155
12.0 d3: hp 16x270 scale 1 rows 1/5 fade 8/50 hit 1 radius 100 joint 0 grab 0/0 flags 8010 attack 190
13.0 d0: hp 4x850 8x950 4x850 scale 1 rows 1/0 fade 4/120 hit 4 radius 120 joint 0 grab 9/20 flags c010 attack 70 A=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) B=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) C=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) D=(0,0,0,1)(0,0,0,1)
13.0 d1: hp 4x1000 8x900 4x1000 scale 1 rows 1/0 fade 4/120 hit 3 radius 120 joint 0 grab 9/20 flags c010 attack 110
13.0 d2: hp 16x1280 scale 1 rows 1/0 fade 4/120 hit 2 radius 120 joint 0 grab 9/20 flags c010 attack 155
13.0 d3: hp 16x1280 scale 1 rows 1/0 fade 4/120 hit 1 radius 120 joint 0 grab 9/20 flags c010 attack 190
14.0 d0: hp 4x850 8x950 4x850 scale 1 rows 1/0 fade 4/130 hit 4 radius 140 joint 0 grab 9/20 flags c010 attack 70 A=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) B=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) C=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) D=(0,0,0,1)(0,0,0,1)
14.0 d1: hp 4x1000 8x900 4x1000 scale 1 rows 1/0 fade 4/130 hit 3 radius 140 joint 0 grab 9/20 flags c010 attack 110
14.0 d2: hp 16x1280 scale 1 rows 1/0 fade 4/130 hit 2 radius 140 joint 0 grab 9/20 flags c010 attack 155
14.0 d3: hp 16x1280 scale 1 rows 1/0 fade 4/130 hit 1 radius 140 joint 0 grab 9/20 flags c010 attack 190
15.0 d0: hp 16x2 scale 1.1 rows 0/0 fade 4/50 hit 4 radius 50 joint 0 grab 0/0 flags 1ae10 attack 70
15.0 d1: hp 16x2 scale 1.1 rows 0/0 fade 4/50 hit 3 radius 50 joint 0 grab 0/0 flags 1ae10 attack 110
15.0 d2: hp 16x2 scale 1.1 rows 0/0 fade 4/50 hit 2 radius 50 joint 0 grab 0/0 flags 1ae10 attack 155
15.0 d3: hp 16x2 scale 1.1 rows 0/0 fade 4/50 hit 1 radius 50 joint 0 grab 0/0 flags 1ae10 attack 190
16.0 d0: hp 16x2 scale 1.1 rows 0/0 fade 4/50 hit 4 radius 50 joint 0 grab 0/0 flags 1ae10 attack 70
16.0 d1: hp 16x2 scale 1.1 rows 0/0 fade 4/50 hit 3 radius 50 joint 0 grab 0/0 flags 1ae10 attack 110
16.0 d2: hp 16x2 scale 1.1 rows 0/0 fade 4/50 hit 2 radius 50 joint 0 grab 0/0 flags 1ae10 attack 155
16.0 d3: hp 16x2 scale 1.1 rows 0/0 fade 4/50 hit 1 radius 50 joint 0 grab 0/0 flags 1ae10 attack 190
17.0 d0: hp 16x7500 scale 1 rows 4/4 fade 5/300 hit 2 radius 410 joint 0 grab 0/0 flags 41 attack 70 A=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) B=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) C=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) D=(0,0,0,1)(0,0,0,1)
17.0 d1: hp 16x10000 scale 1 rows 4/4 fade 5/300 hit 1 radius 410 joint 0 grab 0/0 flags 41 attack 110
17.0 d2: hp 16x13000 scale 1 rows 4/4 fade 5/300 hit 1 radius 410 joint 0 grab 0/0 flags 41 attack 155
17.0 d3: hp 16x15000 scale 1 rows 4/4 fade 5/300 hit 1 radius 410 joint 0 grab 0/0 flags 41 attack 190
18.0 d0: hp 16x7500 scale 1 rows 4/4 fade 5/300 hit 2 radius 410 joint 0 grab 0/0 flags 41 attack 70 A=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) B=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) C=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) D=(0,0,0,1)(0,0,0,1)
18.0 d1: hp 16x10000 scale 1 rows 4/4 fade 5/300 hit 1 radius 410 joint 0 grab 0/0 flags 41 attack 110
18.0 d2: hp 16x13000 scale 1 rows 4/4 fade 5/300 hit 1 radius 410 joint 0 grab 0/0 flags 41 attack 155
18.0 d3: hp 16x15000 scale 1 rows 4/4 fade 5/300 hit 1 radius 410 joint 0 grab 0/0 flags 41 attack 190
19.0 d0: hp 8x230 8x250 scale 1 rows 1/5 fade 4/130 hit 2 radius 120 joint 0 grab 0/0 flags 9231 attack 70
19.0 d1: hp 8x380 8x400 scale 1 rows 1/5 fade 4/130 hit 1 radius 120 joint 0 grab 0/0 flags 9231 attack 110
19.0 d2: hp 8x450 8x500 scale 1 rows 1/5 fade 4/130 hit 1 radius 120 joint 0 grab 0/0 flags 9231 attack 155
19.0 d3: hp 8x550 8x580 scale 1 rows 1/5 fade 4/130 hit 1 radius 120 joint 0 grab 0/0 flags 9231 attack 190
1a.0 d0: hp 8x230 8x250 scale 1 rows 3/2 fade 5/190 hit 2 radius 130 joint 0 grab 7/22 flags 8041 attack 70 A=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) B=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) C=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) D=(0,0,0,1)(0,0,0,1)
1a.0 d1: hp 8x380 8x400 scale 1 rows 3/2 fade 5/190 hit 1 radius 130 joint 0 grab 7/22 flags 8041 attack 110
1a.0 d2: hp 8x450 8x500 scale 1 rows 3/2 fade 5/190 hit 1 radius 130 joint 0 grab 7/22 flags 8041 attack 155
1a.0 d3: hp 8x550 8x580 scale 1 rows 3/2 fade 5/190 hit 1 radius 130 joint 0 grab 7/22 flags 8041 attack 190
1b.0 d0: hp 8x230 8x250 scale 1 rows 2/1 fade 4/120 hit 5 radius 100 joint 0 grab 11/24 flags 8011 attack 70 A=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) B=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) C=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) D=(0,0,0,1)(0,0,0,1)
1b.0 d1: hp 8x380 8x400 scale 1 rows 2/1 fade 4/120 hit 3 radius 100 joint 0 grab 11/24 flags 8011 attack 110
1b.0 d2: hp 8x450 8x500 scale 1 rows 2/1 fade 4/120 hit 2 radius 100 joint 0 grab 11/24 flags 8011 attack 155
1b.0 d3: hp 8x550 8x580 scale 1 rows 2/1 fade 4/120 hit 1 radius 100 joint 0 grab 11/24 flags 8011 attack 190
1c.0 d0: hp 8x230 8x250 scale 1 rows 2/1 fade 3/130 hit 2 radius 300 joint 0 grab 20/20 flags 2041 attack 70 A=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) B=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) C=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) D=(0,0,0,1)(0,0,0,1)
1c.0 d1: hp 8x380 8x400 scale 1 rows 2/1 fade 3/130 hit 1 radius 300 joint 0 grab 20/20 flags 2041 attack 110
1c.0 d2: hp 8x450 8x500 scale 1 rows 2/1 fade 3/130 hit 1 radius 300 joint 0 grab 20/20 flags 2041 attack 155
1c.0 d3: hp 8x550 8x580 scale 1 rows 2/1 fade 3/130 hit 1 radius 300 joint 0 grab 20/20 flags 2041 attack 190
1d.0 d0: hp 8x230 8x250 scale 1 rows 4/4 fade 5/210 hit 2 radius 100 joint 0 grab 11/24 flags 41 attack 70 A=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) B=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) C=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) D=(0,0,0,1)(0,0,0,1)
1d.0 d1: hp 8x380 8x400 scale 1 rows 4/4 fade 5/210 hit 1 radius 100 joint 0 grab 11/24 flags 41 attack 110
1d.0 d2: hp 8x450 8x500 scale 1 rows 4/4 fade 5/210 hit 1 radius 100 joint 0 grab 11/24 flags 41 attack 155
1d.0 d3: hp 8x550 8x580 scale 1 rows 4/4 fade 5/210 hit 1 radius 100 joint 0 grab 11/24 flags 41 attack 190
1e.0 d0: hp 8x540 8x580 scale 1 rows 2/1 fade 4/120 hit 4 radius 100 joint 0 grab 11/24 flags 4 attack 70 A=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) B=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) C=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) D=(0,0,0,1)(0,0,0,1)
1e.0 d1: hp 12x600 4x640 scale 1 rows 2/1 fade 4/120 hit 3 radius 100 joint 0 grab 11/24 flags 4 attack 110
1e.0 d2: hp 16x740 scale 1 rows 2/1 fade 4/120 hit 2 radius 100 joint 0 grab 11/24 flags 4 attack 155
1e.0 d3: hp 16x800 scale 1 rows 2/1 fade 4/120 hit 1 radius 100 joint 0 grab 11/24 flags 4 attack 190
1f.0 d0: hp 8x580 8x620 scale 1 rows 1/1 fade 4/140 hit 3 radius 100 joint 0 grab 9/20 flags 4 attack 70 A=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) B=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) C=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) D=(0,0,0,1)(0,0,0,1)
1f.0 d1: hp 8x640 8x680 scale 1 rows 1/1 fade 4/140 hit 2 radius 100 joint 0 grab 9/20 flags 4 attack 110
1f.0 d2: hp 16x780 scale 1 rows 1/1 fade 4/140 hit 1 radius 100 joint 0 grab 9/20 flags 4 attack 155
1f.0 d3: hp 16x880 scale 1 rows 1/1 fade 4/140 hit 1 radius 100 joint 0 grab 9/20 flags 4 attack 190
20.0 d0: hp 8x540 8x580 scale 1 rows 2/1 fade 4/120 hit 4 radius 100 joint 0 grab 11/10 flags 4 attack 70 A=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) B=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) C=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) D=(0,0,0,1)(0,0,0,1)
20.0 d1: hp 8x600 8x640 scale 1 rows 2/1 fade 4/120 hit 3 radius 100 joint 0 grab 11/10 flags 4 attack 110
20.0 d2: hp 16x740 scale 1 rows 2/1 fade 4/120 hit 2 radius 100 joint 0 grab 11/10 flags 4 attack 155
20.0 d3: hp 16x800 scale 1 rows 2/1 fade 4/120 hit 1 radius 100 joint 0 grab 11/10 flags 4 attack 190
21.0 d0: hp 8x300 6x340 2x360 scale 1 rows 2/1 fade 4/120 hit 6 radius 100 joint 0 grab 8/24 flags 4 attack 70 A=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) B=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) C=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) D=(0,0,0,1)(0,0,0,1)
21.0 d1: hp 12x320 4x360 scale 1 rows 2/1 fade 4/120 hit 4 radius 100 joint 0 grab 8/24 flags 4 attack 110
21.0 d2: hp 8x440 6x480 2x520 scale 1 rows 2/1 fade 4/120 hit 3 radius 100 joint 0 grab 8/24 flags 4 attack 155
21.0 d3: hp 2x480 6x540 8x580 scale 1 rows 2/1 fade 4/120 hit 2 radius 100 joint 0 grab 8/24 flags 4 attack 190
21.1 d0: hp 16x50 scale 1 rows 2/1 fade 4/120 hit 6 radius 100 joint 0 grab 8/24 flags 24 attack 70 A=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) B=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) C=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) D=(0,0,0,1)(0,0,0,1)
21.1 d1: hp 16x50 scale 1 rows 2/1 fade 4/120 hit 4 radius 100 joint 0 grab 8/24 flags 24 attack 110
21.1 d2: hp 16x130 scale 1 rows 2/1 fade 4/120 hit 3 radius 100 joint 0 grab 8/24 flags 24 attack 155
21.1 d3: hp 16x200 scale 1 rows 2/1 fade 4/120 hit 2 radius 100 joint 0 grab 8/24 flags 24 attack 190
22.0 d0: hp 8x300 6x340 2x360 scale 1 rows 2/1 fade 4/120 hit 6 radius 100 joint 0 grab 8/24 flags 4 attack 70 A=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) B=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) C=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) D=(0,0,0,1)(0,0,0,1)
22.0 d1: hp 12x320 4x360 scale 1 rows 2/1 fade 4/120 hit 4 radius 100 joint 0 grab 8/24 flags 4 attack 110
22.0 d2: hp 8x440 6x480 2x520 scale 1 rows 2/1 fade 4/120 hit 3 radius 100 joint 0 grab 8/24 flags 4 attack 155
22.0 d3: hp 2x480 6x540 8x580 scale 1 rows 2/1 fade 4/120 hit 2 radius 100 joint 0 grab 8/24 flags 4 attack 190
22.1 d0: hp 16x50 scale 1 rows 2/1 fade 4/120 hit 6 radius 100 joint 0 grab 8/24 flags 24 attack 70 A=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) B=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) C=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) D=(0,0,0,1)(0,0,0,1)
22.1 d1: hp 16x50 scale 1 rows 2/1 fade 4/120 hit 4 radius 100 joint 0 grab 8/24 flags 24 attack 110
22.1 d2: hp 16x130 scale 1 rows 2/1 fade 4/120 hit 3 radius 100 joint 0 grab 8/24 flags 24 attack 155
22.1 d3: hp 16x200 scale 1 rows 2/1 fade 4/120 hit 2 radius 100 joint 0 grab 8/24 flags 24 attack 190
23.0 d0: hp 8x300 6x340 2x360 scale 1 rows 2/1 fade 4/120 hit 6 radius 100 joint 0 grab 8/24 flags 4 attack 70 A=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) B=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) C=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) D=(0,0,0,1)(0,0,0,1)
23.0 d1: hp 12x320 4x360 scale 1 rows 2/1 fade 4/120 hit 4 radius 100 joint 0 grab 8/24 flags 4 attack 110
23.0 d2: hp 8x440 6x480 2x520 scale 1 rows 2/1 fade 4/120 hit 3 radius 100 joint 0 grab 8/24 flags 4 attack 155
23.0 d3: hp 2x480 6x540 8x580 scale 1 rows 2/1 fade 4/120 hit 2 radius 100 joint 0 grab 8/24 flags 4 attack 190
23.1 d0: hp 16x50 scale 1 rows 2/1 fade 4/120 hit 6 radius 100 joint 0 grab 8/24 flags 24 attack 70 A=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) B=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) C=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) D=(0,0,0,1)(0,0,0,1)
23.1 d1: hp 16x50 scale 1 rows 2/1 fade 4/120 hit 4 radius 100 joint 0 grab 8/24 flags 24 attack 110
23.1 d2: hp 16x130 scale 1 rows 2/1 fade 4/120 hit 3 radius 100 joint 0 grab 8/24 flags 24 attack 155
23.1 d3: hp 16x200 scale 1 rows 2/1 fade 4/120 hit 2 radius 100 joint 0 grab 8/24 flags 24 attack 190
24.0 d0: hp 8x300 6x340 2x360 scale 1 rows 2/1 fade 4/120 hit 6 radius 100 joint 0 grab 8/24 flags 4 attack 70 A=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) B=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) C=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) D=(0,0,0,1)(0,0,0,1)
24.0 d1: hp 12x320 4x360 scale 1 rows 2/1 fade 4/120 hit 4 radius 100 joint 0 grab 8/24 flags 4 attack 110
24.0 d2: hp 8x440 6x480 2x520 scale 1 rows 2/1 fade 4/120 hit 3 radius 100 joint 0 grab 8/24 flags 4 attack 155
24.0 d3: hp 2x480 6x540 8x580 scale 1 rows 2/1 fade 4/120 hit 2 radius 100 joint 0 grab 8/24 flags 4 attack 190
24.1 d0: hp 16x50 scale 1 rows 2/1 fade 4/120 hit 6 radius 100 joint 0 grab 8/24 flags 24 attack 70 A=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) B=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) C=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) D=(0,0,0,1)(0,0,0,1)
24.1 d1: hp 16x50 scale 1 rows 2/1 fade 4/120 hit 4 radius 100 joint 0 grab 8/24 flags 24 attack 110
24.1 d2: hp 16x130 scale 1 rows 2/1 fade 4/120 hit 3 radius 100 joint 0 grab 8/24 flags 24 attack 155
24.1 d3: hp 16x200 scale 1 rows 2/1 fade 4/120 hit 2 radius 100 joint 0 grab 8/24 flags 24 attack 190
25.0 d0: hp 16x1 scale 1 rows 0/0 fade 4/50 hit 0 radius 50 joint 0 grab 0/0 flags 18e10 attack 70
25.0 d1: hp 16x1 scale 1 rows 0/0 fade 4/50 hit 0 radius 50 joint 0 grab 0/0 flags 18e10 attack 110
25.0 d2: hp 16x1 scale 1 rows 0/0 fade 4/50 hit 0 radius 50 joint 0 grab 0/0 flags 18e10 attack 155
25.0 d3: hp 16x1 scale 1 rows 0/0 fade 4/50 hit 0 radius 50 joint 0 grab 0/0 flags 18e10 attack 190
26.0 d0: hp 16x1 scale 1 rows 0/4 fade 5/250 hit 0 radius 100 joint 2 grab 0/0 flags 18e10 attack 70
26.0 d1: hp 16x1 scale 1 rows 0/4 fade 5/250 hit 0 radius 100 joint 2 grab 0/0 flags 18e10 attack 110
26.0 d2: hp 16x1 scale 1 rows 0/4 fade 5/250 hit 0 radius 100 joint 2 grab 0/0 flags 18e10 attack 155
26.0 d3: hp 16x1 scale 1 rows 0/4 fade 5/250 hit 0 radius 100 joint 2 grab 0/0 flags 18e10 attack 190
27.0 d0: hp 16x1 scale 1 rows 1/4 fade 4/110 hit 0 radius 100 joint 0 grab 0/0 flags 18610 attack 70
27.0 d1: hp 16x1 scale 1 rows 1/4 fade 4/110 hit 0 radius 100 joint 0 grab 0/0 flags 18610 attack 110
27.0 d2: hp 16x1 scale 1 rows 1/4 fade 4/110 hit 0 radius 100 joint 0 grab 0/0 flags 18610 attack 155
27.0 d3: hp 16x1 scale 1 rows 1/4 fade 4/110 hit 0 radius 100 joint 0 grab 0/0 flags 18610 attack 190
28.0 d0: hp 8x300 8x340 scale 1 rows 2/1 fade 4/130 hit 6 radius 100 joint 0 grab 9/13 flags 4 attack 70 A=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) B=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) C=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) D=(0,0,0,1)(0,0,0,1)
28.0 d1: hp 8x340 8x400 scale 1 rows 2/1 fade 4/130 hit 4 radius 100 joint 0 grab 9/13 flags 4 attack 110
28.0 d2: hp 8x480 8x540 scale 1 rows 2/1 fade 4/130 hit 3 radius 100 joint 0 grab 9/13 flags 4 attack 155
28.0 d3: hp 8x540 8x580 scale 1 rows 2/1 fade 4/130 hit 2 radius 100 joint 0 grab 9/13 flags 4 attack 190
29.0 d0: hp 16x50 scale 1 rows 2/1 fade 4/120 hit 4 radius 100 joint 0 grab 11/24 flags 20824 attack 70 A=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) B=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) C=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) D=(0,0,0,1)(0,0,0,1)
29.0 d1: hp 16x50 scale 1 rows 2/1 fade 4/120 hit 3 radius 100 joint 0 grab 11/24 flags 20824 attack 110
29.0 d2: hp 16x130 scale 1 rows 2/1 fade 4/120 hit 2 radius 100 joint 0 grab 11/24 flags 20824 attack 155
29.0 d3: hp 16x200 scale 1 rows 2/1 fade 4/120 hit 1 radius 100 joint 0 grab 11/24 flags 20824 attack 190
2a.0 d0: hp 16x50 scale 1 rows 1/5 fade 6/130 hit 6 radius 100 joint 0 grab 0/0 flags 19030 attack 70 A=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) B=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) C=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) D=(0,0,0,1)(0,0,0,1)
2a.0 d1: hp 16x150 scale 1 rows 1/5 fade 6/130 hit 4 radius 100 joint 0 grab 0/0 flags 19030 attack 110
2a.0 d2: hp 16x300 scale 1 rows 1/5 fade 6/130 hit 3 radius 100 joint 0 grab 0/0 flags 19030 attack 155
2a.0 d3: hp 16x300 scale 1 rows 1/5 fade 6/130 hit 2 radius 100 joint 0 grab 0/0 flags 19030 attack 190
2b.0 d0: hp 16x2000 scale 1 rows 2/1 fade 4/160 hit 10 radius 130 joint 0 grab 9/22 flags 8011 attack 70 A=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) B=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) C=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) D=(0,0,0,1)(0,0,0,1)
2b.0 d1: hp 16x2000 scale 1 rows 2/1 fade 4/160 hit 6 radius 130 joint 0 grab 9/22 flags 8011 attack 110
2b.0 d2: hp 16x2000 scale 1 rows 2/1 fade 4/160 hit 4 radius 130 joint 0 grab 9/22 flags 8011 attack 155
2b.0 d3: hp 16x2000 scale 1 rows 2/1 fade 4/160 hit 3 radius 130 joint 0 grab 9/22 flags 8011 attack 190
2c.0 d0: hp 8x230 8x250 scale 1 rows 3/2 fade 5/190 hit 2 radius 130 joint 0 grab 7/22 flags 8010 attack 70 A=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) B=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) C=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) D=(0,0,0,1)(0,0,0,1)
2c.0 d1: hp 8x380 8x400 scale 1 rows 3/2 fade 5/190 hit 1 radius 130 joint 0 grab 7/22 flags 8010 attack 110
2c.0 d2: hp 8x450 8x500 scale 1 rows 3/2 fade 5/190 hit 1 radius 130 joint 0 grab 7/22 flags 8010 attack 155
2c.0 d3: hp 8x550 8x580 scale 1 rows 3/2 fade 5/190 hit 1 radius 130 joint 0 grab 7/22 flags 8010 attack 190
2d.0 d0: hp 16x1680 scale 1 rows 3/3 fade 5/210 hit 3 radius 220 joint 0 grab 9/17 flags 88 attack 70 A=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) B=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) C=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) D=(0,0,0,1)(0,0,0,1)
2d.0 d1: hp 16x2000 scale 1 rows 3/3 fade 5/210 hit 2 radius 220 joint 0 grab 9/17 flags 88 attack 110
2d.0 d2: hp 16x2400 scale 1 rows 3/3 fade 5/210 hit 1 radius 220 joint 0 grab 9/17 flags 88 attack 155
2d.0 d3: hp 16x3000 scale 1 rows 3/3 fade 5/210 hit 1 radius 220 joint 0 grab 9/17 flags 88 attack 190
2e.0 d0: hp 16x550 scale 1 rows 1/0 fade 4/120 hit 5 radius 140 joint 0 grab 9/20 flags c210 attack 70 A=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) B=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) C=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) D=(0,0,0,1)(0,0,0,1)
2e.0 d1: hp 16x640 scale 1 rows 1/0 fade 4/120 hit 3 radius 140 joint 0 grab 9/20 flags c210 attack 110
2e.0 d2: hp 16x840 scale 1 rows 1/0 fade 4/120 hit 2 radius 140 joint 0 grab 9/20 flags c210 attack 155
2e.0 d3: hp 16x1100 scale 1 rows 1/0 fade 4/120 hit 1 radius 140 joint 0 grab 9/20 flags c210 attack 190
2f.0 d0: hp 16x150 scale 1 rows 2/1 fade 4/120 hit 6 radius 100 joint 0 grab 8/24 flags 4 attack 70 A=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) B=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) C=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) D=(0,0,0,1)(0,0,0,1)
2f.0 d1: hp 16x150 scale 1 rows 2/1 fade 4/120 hit 4 radius 100 joint 0 grab 8/24 flags 4 attack 110
2f.0 d2: hp 16x150 scale 1 rows 2/1 fade 4/120 hit 3 radius 100 joint 0 grab 8/24 flags 4 attack 155
2f.0 d3: hp 16x150 scale 1 rows 2/1 fade 4/120 hit 2 radius 100 joint 0 grab 8/24 flags 4 attack 190
30.0 d0: hp 16x50 scale 1 rows 4/5 fade 4/50 hit 2 radius 100 joint 0 grab 0/0 flags 810 attack 70
30.0 d1: hp 16x50 scale 1 rows 4/5 fade 4/50 hit 1 radius 100 joint 0 grab 0/0 flags 810 attack 110
30.0 d2: hp 16x50 scale 1 rows 4/5 fade 4/50 hit 1 radius 100 joint 0 grab 0/0 flags 810 attack 155
30.0 d3: hp 16x50 scale 1 rows 4/5 fade 4/50 hit 1 radius 100 joint 0 grab 0/0 flags 810 attack 190
31.0 d0: hp 8x850 8x950 scale 1 rows 3/2 fade 4/140 hit 3 radius 140 joint 0 grab 9/20 flags 8088 attack 70 A=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) B=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) C=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) D=(0,0,0,1)(0,0,0,1)
31.0 d1: hp 8x900 8x1000 scale 1 rows 3/2 fade 4/140 hit 2 radius 140 joint 0 grab 9/20 flags 8088 attack 110
31.0 d2: hp 8x1100 8x1200 scale 1 rows 3/2 fade 4/140 hit 1 radius 140 joint 0 grab 9/20 flags 8088 attack 155
31.0 d3: hp 16x1280 scale 1 rows 3/2 fade 4/140 hit 1 radius 140 joint 0 grab 9/20 flags 8088 attack 190
32.0 d0: hp 8x440 8x480 scale 1 rows 1/0 fade 4/130 hit 3 radius 100 joint 0 grab 11/23 flags 4 attack 70 A=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) B=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) C=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) D=(0,0,0,1)(0,0,0,1)
32.0 d1: hp 8x580 8x640 scale 1 rows 1/0 fade 4/130 hit 2 radius 100 joint 0 grab 11/23 flags 4 attack 110
32.0 d2: hp 10x690 6x730 scale 1 rows 1/0 fade 4/130 hit 1 radius 100 joint 0 grab 11/23 flags 4 attack 155
32.0 d3: hp 10x690 6x730 scale 1 rows 1/0 fade 4/130 hit 1 radius 100 joint 0 grab 11/23 flags 4 attack 190
33.0 d0: hp 8x520 8x550 scale 1 rows 2/1 fade 4/130 hit 4 radius 100 joint 0 grab 9/13 flags 4 attack 70 A=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) B=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) C=(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1)(0,0,0,1) D=(0,0,0,1)(0,0,0,1)
33.0 d1: hp 10x690 6x730 scale 1 rows 2/1 fade 4/130 hit 3 radius 100 joint 0 grab 9/13 flags 4 attack 110
33.0 d2: hp 8x780 8x840 scale 1 rows 2/1 fade 4/130 hit 2 radius 100 joint 0 grab 9/13 flags 4 attack 155
33.0 d3: hp 8x840 8x880 scale 1 rows 2/1 fade 4/130 hit 1 radius 100 joint 0 grab 9/13 flags 4 attack 190
34.0 d0: hp 16x2000 scale 1 rows 4/4 fade 10/550 hit 0 radius 600 joint 0 grab 0/0 flags 18010 attack 70
34.0 d1: hp 16x2500 scale 1 rows 4/4 fade 10/550 hit 0 radius 600 joint 0 grab 0/0 flags 18010 attack 110
34.0 d2: hp 16x2800 scale 1 rows 4/4 fade 10/550 hit 0 radius 600 joint 0 grab 0/0 flags 18010 attack 155
34.0 d3: hp 16x3200 scale 1 rows 4/4 fade 10/550 hit 0 radius 600 joint 0 grab 0/0 flags 18010 attack 190
)";
