{
    "GD": "learngulpbot1"
}
