GD = { components = {} }
