x p yes
y q no
z r no
