red 12 square no
red 3 round yes
