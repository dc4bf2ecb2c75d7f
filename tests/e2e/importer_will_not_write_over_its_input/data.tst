a,b,class
1,x,yes
2,y,no
