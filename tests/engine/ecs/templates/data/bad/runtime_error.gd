GD = { components = {} }
error("this template fails while it runs")
