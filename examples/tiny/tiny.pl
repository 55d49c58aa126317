UCLA pl 1.0
# tiny: a 6 x 5 gcell, 3-layer example with one blockage and two I/O terminals

c0 20 50 : N
c1 240 0 : FS
c2 470 50 : N
c3 110 150 : S
c4 400 150 : N
c5 40 250 : N
c6 500 250 : FN
c7 150 350 : N
c8 320 350 : S
c9 450 400 : N
c10 70 450 : N
c11 270 450 : N
blk0 220 160 : N /FIXED
io_in 0 240 : N /FIXED_NI
io_out 590 250 : N /FIXED_NI
