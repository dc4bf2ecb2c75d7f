red yes
blue no
