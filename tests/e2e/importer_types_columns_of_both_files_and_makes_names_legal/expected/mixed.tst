5.0 green 4 - a no
