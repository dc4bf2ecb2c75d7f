sunny 30.1 88 no 15 no
overcast 19.4 72 yes 16 yes
rain 16.7 68 no 17 yes
rain 19.0 93 yes 18 no
sunny 21.5 66 yes 19 yes
overcast 25.6 84 no 20 no
