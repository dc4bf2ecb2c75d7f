red 3 round yes

blue 12 round no extra
green 12 round yes
