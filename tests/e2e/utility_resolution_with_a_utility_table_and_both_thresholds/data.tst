red 3 round yes
red 12 square no
green 3 square yes
red 3 square yes
