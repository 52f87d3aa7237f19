params = { lives = }
