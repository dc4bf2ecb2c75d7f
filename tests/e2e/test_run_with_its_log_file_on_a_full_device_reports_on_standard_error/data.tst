red 3 round yes
blue 7 square no

green 12 round yes
blue 12 round no
red 10 square no
