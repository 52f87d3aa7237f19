{
    "GD": "learngulpbot2"
}
