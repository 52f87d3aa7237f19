{
    "GD": "KeyA"
}
